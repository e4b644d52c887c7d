/*
 * Ties a choice list, a single toggle or a group of toggles to one key in the local store. Save
 * and Restore look for them in that order, so both sides agree on what the key holds: the list's
 * string, 0 or 1, or the name of the toggle that is on. Start hooks Save to the change delegates.
 */
#include "toolkit/widgets/UIOptionSaver.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/LocalStore.h"
#include "toolkit/widgets/UIChoiceList.h"
#include "toolkit/widgets/UIToggle.h"

namespace toolkit {

void UIOptionSaver::DeclareFields(engine::Fields<UIOptionSaver>& f) { f.Field("keyName", &UIOptionSaver::keyName); }

using engine::LocalStore;

// Without a keyName, an object named "Music" uses "Option:Music", so objects with equal names
// share one entry.
std::string UIOptionSaver::Key() const { return keyName.empty() ? "Option:" + GetGameObject()->GetName() : keyName; }

void UIOptionSaver::Save() {
    // Restore sets the widgets, and their change delegates may call back here; saving then could
    // store a half-restored group.
    if (mRestoring) return;
    if (engine::Ref<UIChoiceList> list = GetComponent<UIChoiceList>()) {
        LocalStore::SetString(Key(), list->value());
    } else if (engine::Ref<UIToggle> t = GetComponent<UIToggle>()) {
        LocalStore::SetInt(Key(), t->value() ? 1 : 0);
    } else {
        for (auto& t : GetGameObject()->GetComponentsInChildren<UIToggle>(true))
            if (t->value()) LocalStore::SetString(Key(), t->GetGameObject()->GetName());
    }
    LocalStore::Save();
}

void UIOptionSaver::Restore() {
    const std::string key = Key();
    // With nothing stored the widgets keep their own values.
    if (!LocalStore::HasKey(key)) return;
    mRestoring = true;
    if (engine::Ref<UIChoiceList> list = GetComponent<UIChoiceList>()) {
        list->SetValue(LocalStore::GetString(key));
    } else if (engine::Ref<UIToggle> t = GetComponent<UIToggle>()) {
        t->SetValue(LocalStore::GetInt(key) != 0);
    } else {
        const std::string on = LocalStore::GetString(key);
        for (auto& t : GetGameObject()->GetComponentsInChildren<UIToggle>(true))
            t->SetValue(t->GetGameObject()->GetName() == on);
    }
    mRestoring = false;
}

void UIOptionSaver::Start() {
    if (mHooked) return;
    mHooked = true;
    engine::Ref<UIOptionSaver> self(this);
    // Captures a reference and tests it, since the widget's delegate can outlive this component.
    auto save = [self] {
        if (self) self->Save();
    };
    if (engine::Ref<UIChoiceList> list = GetComponent<UIChoiceList>())
        list->onChange.Add(save);
    else if (engine::Ref<UIToggle> t = GetComponent<UIToggle>())
        t->onChange.Add(save);
    else
        for (auto& t : GetGameObject()->GetComponentsInChildren<UIToggle>(true)) t->onChange.Add(save);
    Restore();
}

}  // namespace toolkit
