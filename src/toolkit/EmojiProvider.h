#pragma once
// Where a label's emojis come from: markup sequences matched in the text to
// symbol records (a sprite of an atlas with its rectangle and UVs). A label
// with emojis on asks its provider (or the shared default one) while its
// text is printed; the pictures are drawn by a texture layer over the label.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/PixelTexture.h"
#include "toolkit/UIFont.h"

namespace toolkit {

// One emoji entry; its symbol's sequence is the markup, its spriteName the
// sprite; the rest is filled by validation against the atlas.
struct EmojiVO {
    UIFont::Symbol symbol;
};

class EmojiProvider {
public:
    using EmojiList = std::vector<std::shared_ptr<EmojiVO>>;
    // (text, symbol) -> keep the symbol.
    using EmojiFilter = std::function<bool(const std::u16string&, const UIFont::Symbol&)>;

    virtual ~EmojiProvider() = default;
    // The texture every emoji is cut from.
    virtual PixelTexture* mainTexture() const;
    virtual bool HasEmojis(const std::u16string& text) = 0;
    // The symbol of the markup at offset that fits in length, or none.
    virtual UIFont::Symbol* MatchEmoji(const std::u16string& text, size_t offset, size_t length) = 0;
    // None when the provider has no list.
    virtual const EmojiList* GetAllEmojis() = 0;
    UIFont::Symbol* MatchEmoji(const std::u16string& text, size_t offset);

    // The shared provider of labels that set none; the system sets how it is
    // reached (it lives above the toolkit, beside the asset pools).
    using DefaultGetter = std::shared_ptr<EmojiProvider> (*)();
    static void SetDefault(DefaultGetter getter) { s_default = getter; }
    static std::shared_ptr<EmojiProvider> Default() { return s_default ? s_default() : nullptr; }

private:
    static inline DefaultGetter s_default = nullptr;
};

// Wraps another provider and drops the symbols a filter rejects.
class FilterEmojiProvider : public EmojiProvider {
public:
    FilterEmojiProvider(std::shared_ptr<EmojiProvider> provider, EmojiFilter filter)
        : mEmojiProvider(std::move(provider)), mEmojiFilter(std::move(filter)) {}

    PixelTexture* mainTexture() const override { return mEmojiProvider ? mEmojiProvider->mainTexture() : nullptr; }
    bool HasEmojis(const std::u16string& text) override { return mEmojiProvider && mEmojiProvider->HasEmojis(text); }
    UIFont::Symbol* MatchEmoji(const std::u16string& text, size_t offset, size_t length) override;
    const EmojiList* GetAllEmojis() override { return mEmojiProvider ? mEmojiProvider->GetAllEmojis() : nullptr; }
    using EmojiProvider::MatchEmoji;

    std::shared_ptr<EmojiProvider> mEmojiProvider;
    EmojiFilter mEmojiFilter;
};

}  // namespace toolkit
