// The sub-package server's descriptor answer and list file on arbitrary
// bytes: a descriptor that parses names a list file inside the asset folder,
// and every kept list name stays inside it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "system/archive/SafeName.h"
#include "system/launcher/subpackage/SubPackageLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SubPackageLists::DescriptorFault fault{};
    const auto descriptor = SubPackageLists::ParseDescriptor(text, &fault);
    if (descriptor.has_value() == (fault != SubPackageLists::DescriptorFault::none)) std::abort();
    std::string listName = "7_3.ab";
    if (descriptor) {
        if (descriptor->total < 0 || !SafeName::IsConfined(descriptor->listFileName)) std::abort();
        listName = descriptor->listFileName;
    }
    std::vector<std::string> refused;
    const auto names = SubPackageLists::ParseList(text, listName, &refused);
    size_t pieces = 0;
    for (const std::string& p : SubPackageLists::Split(text, ','))
        if (!p.empty()) ++pieces;
    if (names.size() + refused.size() != (text.empty() ? 0 : pieces)) std::abort();
    for (const std::string& n : names)
        if (n.empty() || n == listName || !SafeName::IsConfined(n)) std::abort();
    return 0;
}
