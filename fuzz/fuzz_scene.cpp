// libFuzzer target for scene and template documents read from disk or
// bundles: whatever the document holds, building it must not crash, and a
// document nested deeper than the limit is refused before it is built.
//
//   build/fuzz/fuzz/fuzz_scene -max_total_time=30 fuzz/corpus/scene

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/JsonDocument.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();
}

const fs::path& Root() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-scene-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr);
        fs::create_directories(fs::path(pattern) / "scenes");
        return fs::path(pattern);
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        engine::Log::SetEchoToStdout(false);
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool tooDeep = engine::JsonDocument::Depth(text) > engine::JsonDocument::kMaxDepth;

    engine::Engine::Reset();
    engine::Engine::Instance();
    engine::RegisterEngineComponents();
    engine::Resources::SetRoot(Root().string());
    std::ofstream(Root() / "scenes/Fuzz.json", std::ios::binary | std::ios::trunc) << text;
    const bool loaded = engine::SceneManager::LoadScene("Fuzz");
    if (tooDeep) Check(!loaded);
    engine::Engine::Instance().Frame(1.0f / 30);

    engine::Resources::Register("ui/fuzz.json", text);
    const engine::Ref<engine::GameObject> made = engine::Resources::Load<engine::GameObject>("ui/fuzz");
    if (tooDeep) Check(!made);
    if (made) engine::GameObject::Instantiate(made.get(), nullptr);
    engine::Engine::Instance().Frame(1.0f / 30);
    engine::Engine::Reset();
    return 0;
}
