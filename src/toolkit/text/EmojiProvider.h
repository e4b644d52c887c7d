#pragma once
// Where a label's emojis come from: markup sequences matched in the text to
// symbol records (a sprite of an atlas with its rectangle and UVs). A label
// with emojis on asks its provider (or the shared default one) while its
// text is printed; the pictures are drawn by a texture layer over the label.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/render/PixelTexture.h"
#include "toolkit/text/EmojiVO.h"
#include "toolkit/text/UIFont.h"

namespace toolkit {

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

    // The shared provider of labels that set none (LabelServices); none
    // without that service.
    static std::shared_ptr<EmojiProvider> Default();
};

}  // namespace toolkit
