// The bundle reader and the object builder on arbitrary bytes: every input
// either loads or is refused with a log line, never a crash.
#include <cstddef>
#include <cstdint>

#include "engine/AssetBundle.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        engine::RegisterEngineComponents();
        engine::Log::SetLogHandler([](engine::LogType, const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    engine::Ref<engine::AssetBundle> b = engine::AssetBundle::LoadFromMemory(data, size);
    if (b) {
        if (engine::Ref<engine::Object> main = b->GetMainAsset()) engine::CopyAsset(main.get());
        b->Unload(true);
    }
    engine::AssetBundle::UnloadUnusedAssets();
    return 0;
}
