/*
 * Only MatchEmoji applies the filter; the texture, the emoji list and the emoji check come
 * straight from the wrapped provider.
 */
#pragma once
// Wraps another provider and drops the symbols a filter rejects.

#include <memory>
#include <string>

#include "toolkit/text/EmojiProvider.h"

namespace toolkit {

class FilterEmojiProvider : public EmojiProvider {
public:
    // Either may be empty: without a provider nothing matches, without a filter every match is
    // kept.
    FilterEmojiProvider(std::shared_ptr<EmojiProvider> provider, EmojiFilter filter)
        : mEmojiProvider(std::move(provider)), mEmojiFilter(std::move(filter)) {}

    PixelTexture* mainTexture() const override { return mEmojiProvider ? mEmojiProvider->mainTexture() : nullptr; }
    // Can be true for a text whose matches the filter then all rejects.
    bool HasEmojis(const std::u16string& text) override { return mEmojiProvider && mEmojiProvider->HasEmojis(text); }
    UIFont::Symbol* MatchEmoji(const std::u16string& text, size_t offset, size_t length) override;
    const EmojiList* GetAllEmojis() override { return mEmojiProvider ? mEmojiProvider->GetAllEmojis() : nullptr; }
    using EmojiProvider::MatchEmoji;

    std::shared_ptr<EmojiProvider> mEmojiProvider;
    EmojiFilter mEmojiFilter;
};

}  // namespace toolkit
