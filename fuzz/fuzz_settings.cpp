// libFuzzer target for the settings documents read from disk: the input is
// the local settings file. It is either read as a JSON object (every value
// then reads back as its text form) or kept aside as damaged with the
// shipped values in its place; either way the store keeps working and the
// file it writes is a JSON object again. The nesting count that guards every
// document is checked against the parsed document's real depth.
//
//   build/fuzz/fuzz/fuzz_settings -max_total_time=30 fuzz/corpus/settings

#include "engine/Application.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using Dictionary = GameData::Dictionary;

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int DepthOf(const Dictionary& v) {
    if (!v.is_structured()) return 0;
    int deepest = 0;
    for (const auto& item : v) deepest = std::max(deepest, DepthOf(item));
    return deepest + 1;
}

const fs::path& Root() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-settings-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        const fs::path r(pattern);
        fs::create_directories(r / "writable");
        fs::create_directories(r / "resources/txt");
        std::ofstream(r / "resources/txt/data_game.txt") << R"({"bigVersion": 3, "bundleVersionCode": "1"})";
        engine::Log::SetEchoToStdout(false);
        engine::Application::SetPersistentDataPath((r / "writable").string());
        engine::Application::SetStreamingAssetsPath((r / "resources").string());
        engine::Resources::SetRoot((r / "resources").string());
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path local = Root() / "writable/data_game.txt";
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(local, std::ios::binary | std::ios::trunc) << text;
    fs::remove(GameData::DamagedCopyPath());

    GameData::ResetForTests();
    GameData* gd = GameData::getInstance();
    gd->Init();

    const Dictionary doc = engine::JsonDocument::Parse<Dictionary>(text);
    const std::string body = text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
    const Dictionary withoutMark = engine::JsonDocument::Parse<Dictionary>(body);
    if (!withoutMark.is_discarded()) Check(engine::JsonDocument::Depth(body) == DepthOf(withoutMark));
    if (withoutMark.is_object()) {
        Check(!fs::exists(GameData::DamagedCopyPath()));
        for (const auto& [key, value] : withoutMark.items())
            Check(gd->GetLocalValue(key) == GameData::ValueToText(*withoutMark.find(key)));
    } else {
        Check(Read(GameData::DamagedCopyPath()) == text);
        Check(gd->GetLocalValue("bigVersion") == "3");
    }
    (void)doc;

    // Saving any text keeps the file a JSON object that holds the key.
    gd->Save("fuzz", text.substr(0, 64));
    // The file is written off the caller's thread: wait for it to land.
    Check(gd->WaitForWrites());
    const Dictionary written = Dictionary::parse(Read(local), nullptr, false);
    Check(written.is_object() && written.contains("fuzz"));
    return 0;
}
