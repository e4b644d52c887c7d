/*
 * Builds and tears down a popup of choices and keeps the chosen value. A click message opens it
 * through Show, which makes one object per item with a hit box and a UIChoiceEntry pointing back
 * here; a clicked entry calls Pick, which goes through SetValue and then Close. mPopup doubles as
 * the open flag, so repeated calls to Show or Close do nothing more.
 */
#include "toolkit/widgets/UIChoiceList.h"

#include "engine/ComponentFields.h"
#include "toolkit/widgets/UIChoiceEntry.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

void UIChoiceList::DeclareFields(engine::Fields<UIChoiceList>& f) {
    f.Field("items", &UIChoiceList::items)
        .Field("itemHeight", &UIChoiceList::itemHeight)
        .Field("fontSize", &UIChoiceList::fontSize);
}

UIChoiceList* UIChoiceList::current = nullptr;

void UIChoiceList::Start() {
    // A value set before Start is kept; falling back to the first item does not raise onChange.
    if (mValue.empty() && !items.empty()) mValue = items.front();
}

bool UIChoiceList::SetValue(const std::string& v) {
    if (std::find(items.begin(), items.end(), v) == items.end()) return false;
    // Choosing the present value again succeeds without raising onChange.
    if (v == mValue) return true;
    mValue = v;
    // Put back afterwards, so a callback that changes another list finds this one in current
    // again.
    UIChoiceList* was = current;
    current = this;
    onChange.Execute();
    current = was;
    return true;
}

void UIChoiceList::Show() {
    if (isOpen() || items.empty()) return;
    engine::Ref<UIWidget> self = GetComponent<UIWidget>();
    const int width = self ? self->width() : 100;
    const int depth = (self ? self->depth() : 0) + 100;
    engine::GameObject* parent = GetGameObject()->GetParentObject();
    // With a parent the popup becomes a sibling of this object, which is why it can reuse this
    // object's local position below.
    mPopup = UIKit::AddChild(parent ? parent : GetGameObject());
    mPopup->SetName("Choices");
    const engine::Vector3 at = GetTransform()->GetLocalPosition();
    const float bottom = at.y - (self ? self->height() * (self->pivotOffset().y) : 0);
    mPopup->GetTransform()->SetLocalPosition({at.x, bottom, at.z});
    for (size_t i = 0; i < items.size(); ++i) {
        engine::Ref<UIWidget> w;
        if (font) {
            engine::Ref<UILabel> l = UIKit::AddWidget<UILabel>(mPopup.get(), depth);
            l->SetTrueTypeFont(font);
            l->SetFontSize(fontSize);
            l->SetText(items[i]);
            w = l;
        } else {
            w = UIKit::AddWidget<UIWidget>(mPopup.get(), depth);
        }
        w->GetGameObject()->SetName(items[i]);
        w->SetDimensions(width, itemHeight);
        // Entry centres run down from the popup's origin: with itemHeight 30 the first lies at -15
        // and the second at -45.
        w->GetTransform()->SetLocalPosition({0, -itemHeight * (static_cast<float>(i) + 0.5f), 0});
        w->GetGameObject()->AddComponent<UIHitBox>();
        engine::Ref<UIChoiceEntry> e = w->GetGameObject()->AddComponent<UIChoiceEntry>();
        e->list = engine::Ref<UIChoiceList>(this);
        e->item = items[i];
    }
}

void UIChoiceList::Close() {
    if (!mPopup) return;
    engine::GameObject::Destroy(mPopup.get());
    mPopup = nullptr;
}

void UIChoiceList::Pick(const std::string& v) {
    // Comes before Close because v refers to the string inside the clicked entry, which belongs to
    // the popup being destroyed.
    SetValue(v);
    Close();
}

bool UIChoiceList::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == UIMessage::Click) {
        if (isOpen())
            Close();
        else if (IsActiveAndEnabled())
            Show();
        return true;
    }
    if (name == UIMessage::Select) {
        // Selection moving off the list and its entries closes it.
        const bool* on = std::get_if<bool>(&arg);
        if (!on || *on) return true;
        engine::GameObject* sel = UICamera::selectedObject();
        // Selecting something inside the popup keeps it open, so that an entry can still receive
        // its click.
        if (!sel || !mPopup || !sel->GetTransform()->IsChildOf(mPopup->GetTransform())) Close();
        return true;
    }
    return false;
}

void UIChoiceList::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const UIChoiceList&>(source);
    font = o.font, mValue = o.mValue;
}

}  // namespace toolkit
