/*
 * Resolves the shared default provider and turns a match without a length into the virtual one.
 */
#include "toolkit/text/EmojiProvider.h"

#include <stdexcept>

#include "toolkit/text/LabelServices.h"

namespace toolkit {

PixelTexture* EmojiProvider::mainTexture() const {
    throw std::logic_error("EmojiProvider::mainTexture is not implemented");
}

// The length is the rest of the text: offset 2 of 5 units passes 3. Unchecked, a larger offset
// would wrap the unsigned subtraction.
UIFont::Symbol* EmojiProvider::MatchEmoji(const std::u16string& text, size_t offset) {
    if (text.empty() || offset >= text.size()) return nullptr;
    return MatchEmoji(text, offset, text.size() - offset);
}

std::shared_ptr<EmojiProvider> EmojiProvider::Default() {
    LabelServices* services = LabelServices::Find();
    return services ? services->GetDefaultEmojiProvider() : nullptr;
}

}  // namespace toolkit
