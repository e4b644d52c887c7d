// The text printer's UTF-8 decoding and markup stripping on arbitrary bytes:
// the decoded text holds no lone surrogate and reads the same once encoded
// and decoded again; nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolkit/text/TextPrinter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using toolkit::TextPrinter;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::u16string units = TextPrinter::ToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) std::abort();
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            std::abort();
        }
    }
    if (TextPrinter::ToUtf16(TextPrinter::ToUtf8(units)) != units) std::abort();
    (void)TextPrinter::StripSymbols(std::string(text));
    return 0;
}
