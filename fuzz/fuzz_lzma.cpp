// libFuzzer target for LZMA-alone decoding of untrusted bytes: damaged
// input must end in a clear error with the previous output file untouched,
// a header may not make the decoder reserve more than its memory limit
// (libFuzzer's own RSS limit catches that), and what Compress writes must
// decode to the same bytes.
//
//   build/fuzz/fuzz/fuzz_lzma -max_total_time=30 fuzz/corpus/lzma

#include "system/archive/UtilityLZMA.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();
}

const fs::path& Folder() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-lzma-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        return fs::path(pattern);
    }();
    return dir;
}

std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path out = Folder() / "out";
    const std::vector<uint8_t> before = {'o', 'l', 'd'};
    std::ofstream(out, std::ios::binary | std::ios::trunc).write("old", 3);
    try {
        UtilityLZMA::Decompress(std::span<const uint8_t>(data, size), out.string());
    } catch (const std::runtime_error&) {
        Check(Read(out) == before);  // only replaced on success
    }
    // What we write reads back.
    const std::span<const uint8_t> plain(data, std::min<size_t>(size, 4096));
    const fs::path packed = Folder() / "packed";
    UtilityLZMA::Compress(plain, packed.string());
    const std::vector<uint8_t> bytes = Read(packed);
    UtilityLZMA::Decompress(bytes, out.string());
    Check(Read(out) == std::vector<uint8_t>(plain.begin(), plain.end()));
    // No temporaries are left beside the output.
    Check(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()) == 2);
    return 0;
}
