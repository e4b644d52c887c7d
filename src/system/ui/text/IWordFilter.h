#pragma once
// A forbidden-word matcher over UTF-16 texts: indices and masked stretches
// count UTF-16 code units.

#include <string>
#include <string_view>
#include <vector>

namespace Orvel::Util {

class IWordFilter {
public:
    virtual ~IWordFilter() = default;
    virtual void AddKey(std::u16string_view key) = 0;
    virtual bool HasBadWord(std::u16string_view text) const = 0;
    virtual std::u16string FindOne(std::u16string_view text) const = 0;
    virtual std::vector<std::u16string> FindAll(std::u16string_view text) const = 0;
    virtual std::u16string Replace(std::u16string_view text, char16_t mask) const = 0;
};

}  // namespace Orvel::Util
