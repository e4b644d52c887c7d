/*
 * Matches through the wrapped provider, then lets the filter veto the result.
 */
#include "toolkit/text/FilterEmojiProvider.h"

namespace toolkit {

UIFont::Symbol* FilterEmojiProvider::MatchEmoji(const std::u16string& text, size_t offset, size_t length) {
    if (!mEmojiProvider) return nullptr;
    UIFont::Symbol* s = mEmojiProvider->MatchEmoji(text, offset, length);
    // Calling an empty std::function throws, hence the test first.
    if (s && mEmojiFilter && !mEmojiFilter(text, *s)) return nullptr;
    return s;
}

}  // namespace toolkit
