/*
 * Keeps a shared list of the enabled localized labels so that a language change can update them
 * together. Enabling also refreshes at once, which catches up on changes missed while disabled.
 */
#include "toolkit/text/UILocalizedLabel.h"

#include <algorithm>
#include <vector>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/text/UILabel.h"

namespace toolkit {

namespace {
std::vector<UILocalizedLabel*>& Labels() {
    static std::vector<UILocalizedLabel*> labels;
    return labels;
}
}  // namespace

void UILocalizedLabel::RefreshAll() {
    // Iterates over a copy, because setting a text could enable or disable labels and so alter the
    // list.
    const std::vector<UILocalizedLabel*> labels = Labels();
    for (UILocalizedLabel* l : labels) l->Refresh();
}

void UILocalizedLabel::Refresh() {
    if (key.empty()) return;
    if (engine::Ref<UILabel> l = GetComponent<UILabel>()) l->SetText(UITextTable::Get(key));
}

void UILocalizedLabel::OnEnable() {
    auto& l = Labels();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
    Refresh();
}

void UILocalizedLabel::OnDisable() {
    auto& l = Labels();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void UILocalizedLabel::DeclareFields(engine::Fields<UILocalizedLabel>& f) { f.Field("key", &UILocalizedLabel::key); }

}  // namespace toolkit
