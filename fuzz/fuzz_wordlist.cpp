// A downloaded word list on arbitrary bytes: read line by line into the
// trie (in any of the encodings a byte-order mark names), then queried and
// masked; the trie is freed at the end (long lines make deep chains).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "system/ui/text/TrieFilter.h"
#include "system/ui/text/WordListReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WordListReader reader(std::string(reinterpret_cast<const char*>(data), size), 64);
    Orvel::Util::TrieFilter filter;
    std::u16string sample;
    while (std::optional<std::u16string> line = reader.ReadLine()) {
        if (sample.size() < 256) sample += *line;
        filter.AddKey(*line);
    }
    const bool has = filter.HasBadWord(sample);
    const std::u16string masked = filter.Replace(sample, u'*');
    if (masked.size() != sample.size()) std::abort();
    if (has != (filter.IndexOfFirstBadWord(sample) >= 0)) std::abort();
    (void)filter.FindAll(sample);
    return 0;
}
