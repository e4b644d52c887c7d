/*
 * Recolours the sprites, button colours and labels found under an object. SetEnabled ties this to
 * input: it switches the object's box collider, then calls SetNormal or SetGray. Sprites and
 * buttons are restored to one fixed colour, labels to the colour each remembers.
 */
#include "system/effects/CGray.h"

#include "engine/BoxCollider.h"
#include "system/core/scene/ManagerHost.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIButtonColor.h"
#include "toolkit/widgets/UISprite.h"

engine::Ref<CGray> CGray::g_instance;

CGray* CGray::getInstance() { return ManagerOnMainCamera(g_instance); }

namespace {
// Compares only the name of the component's own object, so children of an excluded object are
// still greyed.
bool Excluded(const engine::Component& c, const std::string* exclude) {
    return exclude && c.GetGameObject() && c.GetGameObject()->GetName() == *exclude;
}
}  // namespace

void CGray::SetGray(engine::GameObject* go, const std::string* pExclude) {
    if (!go) return;
    for (auto& s : go->GetComponentsInChildren<toolkit::UISprite>(true)) {
        if (!s || Excluded(*s, pExclude)) continue;
        s->SetColor(colorGray);
        s->spriteColor = colorGray;
        s->colorChange = true;
    }
    for (auto& b : go->GetComponentsInChildren<toolkit::UIButtonColor>(true)) {
        if (b && !Excluded(*b, pExclude)) b->SetDefaultColor(colorGray);
    }
    for (auto& l : go->GetComponentsInChildren<toolkit::UILabel>(true)) {
        if (l && !Excluded(*l, pExclude)) l->SetColor(colorLableGray);
    }
}

void CGray::SetNormal(engine::GameObject* go) {
    if (!go) return;
    for (auto& s : go->GetComponentsInChildren<toolkit::UISprite>(true)) {
        if (!s) continue;
        s->SetColor(colorRes);
        s->spriteColor = colorRes;
        s->colorChange = false;
    }
    for (auto& b : go->GetComponentsInChildren<toolkit::UIButtonColor>(true)) {
        if (b) b->SetDefaultColor(colorRes);
    }
    for (auto& l : go->GetComponentsInChildren<toolkit::UILabel>(true)) {
        // Only labels still in the exact grey are restored, which spares excluded or since
        // recoloured ones. Changing colorLableGray between greying and restoring would leave
        // labels grey.
        if (l && l->color() == colorLableGray) l->SetColor(l->colorLast());
    }
}

void CGray::SetEnabled(bool isEnabled, engine::GameObject* go) {
    if (!go) return;
    // Only a collider on go itself is switched, not those of its children.
    if (auto box = go->GetComponent<engine::BoxCollider>()) box->SetEnabled(isEnabled);
    if (isEnabled)
        SetNormal(go);
    else
        SetGray(go, nullptr);
}
