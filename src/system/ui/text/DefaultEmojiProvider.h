#pragma once
// The shared emoji source: every sprite of the atlas kept alive under
// "ui_atlas_emoji" is one emoji, shown for the markup "[#" + name + "]".
// Created on first use and kept for the life of the process (restarts
// included); without the atlas at that moment it never matches.

#include <map>
#include <memory>
#include <string>

#include "toolkit/render/UIAtlas.h"
#include "toolkit/text/EmojiProvider.h"

class DefaultEmojiProvider : public toolkit::EmojiProvider {
public:
    static constexpr const char* ATLAS_KEY = "ui_atlas_emoji";
    static std::shared_ptr<DefaultEmojiProvider> instance();
    // A fresh instance at the next use (tests).
    static void ResetForTests();

    DefaultEmojiProvider();
    ~DefaultEmojiProvider() override;

    toolkit::PixelTexture* mainTexture() const override;
    bool HasEmojis(const std::u16string& text) override;
    toolkit::UIFont::Symbol* MatchEmoji(const std::u16string& text, size_t offset, size_t length) override;
    const EmojiList* GetAllEmojis() override { return &mEmojis; }
    virtual void CheckEmojiMatches(const std::u16string& text);
    using EmojiProvider::MatchEmoji;

    engine::Ref<toolkit::UIAtlas> mAtlas;
    EmojiList mEmojis;
    std::map<std::u16string, std::shared_ptr<toolkit::EmojiVO>> mEmojiDic;
    std::map<size_t, std::shared_ptr<toolkit::EmojiVO>> mEmojiMatchCache;
    std::u16string mLastMatchText;

private:
    void LoadEmojis();
    int mListener = 0;
    static std::shared_ptr<DefaultEmojiProvider> s_instance;
};
