/*
 * Holds a list of named sprites with one shared material and tells listeners when the atlas
 * changes. Changing the material goes through MarkAsChanged, which counts the change and calls the
 * listeners; code that edits spriteList directly must call it itself.
 */
#include "toolkit/UIAtlas.h"

namespace toolkit {

void UIAtlas::SetSpriteMaterial(engine::Ref<UIMaterial> m) {
    if (m == mMaterial) return;
    mMaterial = std::move(m);
    MarkAsChanged();
}

// The result points into spriteList, so don't keep it across changes to that list.
const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const UISpriteData& s : spriteList)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string> UIAtlas::GetListOfSprites(std::string_view match) const {
    std::vector<std::string> out;
    for (const UISpriteData& s : spriteList)
        if (match.empty() || s.name.find(match) != std::string::npos) out.push_back(s.name);
    return out;
}

int UIAtlas::AddChangeListener(Listener l) {
    mListeners.emplace_back(mNextId, std::move(l));
    return mNextId++;
}

// An unknown id does nothing.
void UIAtlas::RemoveChangeListener(int id) {
    for (size_t i = 0; i < mListeners.size(); ++i)
        if (mListeners[i].first == id) {
            mListeners.erase(mListeners.begin() + static_cast<long>(i));
            return;
        }
}

void UIAtlas::MarkAsChanged() {
    ++mChanges;
    // A listener may remove itself: walk a copy.
    const auto listeners = mListeners;
    // A listener removed during this pass is still called once, from the copy.
    for (const auto& [id, l] : listeners) l(*this);
}

// Listeners and the change count are not copied, and no listener is called.
void UIAtlas::CopyFrom(const engine::Component& source) {
    Behaviour::CopyFrom(source);
    const auto& o = static_cast<const UIAtlas&>(source);
    spriteList = o.spriteList;
    pixelSize = o.pixelSize;
    textureAsset = o.textureAsset;
    mMaterial = o.mMaterial;
}

}  // namespace toolkit
