// libFuzzer target for unpacking untrusted zip archives (the hot update's
// downloads, the script loader's archives): UnzipFile from memory,
// UnzipByte and Util.UnpackFiles must never write outside their output
// folder, never leave a link inside it, never write more than the inflate
// limits allow, and never crash. The limits are lowered here so a bomb
// shows quickly.
//
//   build/fuzz/fuzz/fuzz_zip -max_total_time=30 fuzz/corpus/zip

#include "system/archive/UtilityZip.h"
#include "system/archive/ZipSupport.h"
#include "system/core/util/Util.h"
#include "system/core/util/UtilServices.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr uint64_t kEntryCap = 1 << 20;
constexpr uint64_t kArchiveCap = 4 << 20;

// sandbox/ holds the output folders and a sentinel beside them; after each
// run only the sentinel and what lies under the output folders may exist.
const fs::path& Sandbox() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-zip-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        return fs::path(pattern);
    }();
    return dir;
}

struct NoServices final : UtilServices {
    float GetFloorY(float, float) override { return 0; }
    void SkipICloud() override {}
    int64_t GetAvailableMemory() override { return 0; }
};

bool Under(const fs::path& p, const fs::path& folder) {
    const std::string s = p.string(), f = folder.string();
    return s == f || s.rfind(f + "/", 0) == 0;
}

// Everything under root stays under the allowed folders: no links, and no
// more bytes than the archive cap.
void CheckConfined(const fs::path& root, const fs::path& allowedA, const fs::path& allowedB) {
    uint64_t bytes = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path p = it->path();
        const fs::file_status st = it->symlink_status();
        Check(!fs::is_symlink(st));
        const bool inside = Under(p, allowedA) || Under(p, allowedB);
        Check(inside || p == allowedA.parent_path() || p == allowedB.parent_path() || p == root / "sentinel" ||
              p == root / "archive.zip");
        if (fs::is_regular_file(st) && inside) bytes += fs::file_size(p);
    }
    Check(bytes <= 2 * kArchiveCap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        engine::Log::SetEchoToStdout(false);
        static NoServices services;
        UtilServices::Install(&services);
        ZipSupport::SetLimits({kEntryCap, kArchiveCap, 200});
        return true;
    }();
    (void)once;
    const fs::path root = Sandbox();
    for (const char* sub : {"a", "b"}) fs::remove_all(root / sub);
    std::ofstream(root / "sentinel") << "keep";
    const fs::path a = root / "a" / "out", b = root / "b" / "out";
    fs::create_directories(a);
    fs::create_directories(b);

    const std::span<const uint8_t> archive(data, size);
    UtilityZip::UnzipFile(archive, a.string());
    if (auto first = UtilityZip::UnzipByte(archive, "main.lua")) Check(first->size() <= kEntryCap);

    const fs::path file = root / "archive.zip";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        Util::UnpackFiles(file.string(), b.string() + "/");
    } catch (const std::exception&) {}
    CheckConfined(root, a, b);
    std::ifstream sentinel(root / "sentinel");
    std::string keep;
    sentinel >> keep;
    Check(keep == "keep");
    return 0;
}
