#include "system/ui/text/DefaultEmojiProvider.h"

#include <algorithm>
#include <string_view>

#include "system/assets/CLoader/CPoolManager.h"
#include "toolkit/text/TextPrinter.h"

using toolkit::EmojiVO;
using toolkit::TextPrinter;
using toolkit::UIAtlas;
using toolkit::UIFont;

std::shared_ptr<DefaultEmojiProvider> DefaultEmojiProvider::s_instance;

std::shared_ptr<DefaultEmojiProvider> DefaultEmojiProvider::instance() {
    if (!s_instance) s_instance = std::make_shared<DefaultEmojiProvider>();
    return s_instance;
}

void DefaultEmojiProvider::ResetForTests() { s_instance.reset(); }

DefaultEmojiProvider::DefaultEmojiProvider() {
    // Anything else under the key counts as no atlas.
    engine::Ref<engine::Object> obj = CLoader::CPoolManager::GetInstance()->GetDontDestroyObj(ATLAS_KEY);
    if (auto* atlas = dynamic_cast<UIAtlas*>(obj.get())) mAtlas = engine::Ref<UIAtlas>(atlas);
    LoadEmojis();
    if (mAtlas) mListener = mAtlas->AddChangeListener([this](UIAtlas&) { LoadEmojis(); });
    // Built once: later atlas changes reload the list only.
    for (const auto& vo : *GetAllEmojis()) mEmojiDic[TextPrinter::ToUtf16(vo->symbol.sequence)] = vo;
}

DefaultEmojiProvider::~DefaultEmojiProvider() {
    if (mAtlas && mListener) mAtlas->RemoveChangeListener(mListener);
}

void DefaultEmojiProvider::LoadEmojis() {
    if (!mAtlas || mAtlas->spriteList.empty()) return;
    mEmojis.clear();
    for (const toolkit::UISpriteData& sprite : mAtlas->spriteList) {
        auto vo = std::make_shared<EmojiVO>();
        vo->symbol.sequence = "[#" + sprite.name + "]";
        vo->symbol.spriteName = sprite.name;
        mEmojis.push_back(std::move(vo));
    }
}

toolkit::PixelTexture* DefaultEmojiProvider::mainTexture() const { return mAtlas ? mAtlas->texture() : nullptr; }

bool DefaultEmojiProvider::HasEmojis(const std::u16string&) { return !mEmojis.empty(); }

void DefaultEmojiProvider::CheckEmojiMatches(const std::u16string& text) {
    mEmojiMatchCache.clear();
    for (size_t i = 0; i + 5 <= text.size(); ++i) {
        if (text[i] != u'[' || text[i + 1] != u'#') continue;
        auto it = mEmojiDic.find(text.substr(i, 5));
        if (it != mEmojiDic.end() && it->second) mEmojiMatchCache[i] = it->second;
    }
}

UIFont::Symbol* DefaultEmojiProvider::MatchEmoji(const std::u16string& text, size_t offset, size_t length) {
    // Only "[#" at the offset can start a match, whatever the rest of the
    // text holds: a printer asks at every character, so this answer (and
    // the one for a text without "[#") must not cost a pass over the text.
    if (length < 1 || offset + 1 >= text.size() || text[offset] != u'[' || text[offset + 1] != u'#') return nullptr;
    // A match depends on the five characters from the offset alone: when they
    // are those of the last text at that place, its cache answers; otherwise
    // the text is compared and, when it differs, matched once.
    const size_t n = std::min<size_t>(5, text.size() - offset);
    const bool sameHere =
        text.size() == mLastMatchText.size() &&
        std::u16string_view(text).substr(offset, n) == std::u16string_view(mLastMatchText).substr(offset, n);
    if (!sameHere && text != mLastMatchText) {
        mLastMatchText = text;
        CheckEmojiMatches(text);
    }
    auto it = mEmojiMatchCache.find(offset);
    if (it == mEmojiMatchCache.end()) return nullptr;
    UIFont::Symbol& s = it->second->symbol;
    if (TextPrinter::ToUtf16(s.sequence).size() > length || !s.Validate(mAtlas.get())) return nullptr;
    return &s;
}
