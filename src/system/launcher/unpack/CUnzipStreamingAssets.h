#pragma once
// First-run unpacking on the Windows player: once per installation every zip
// archive under the read-only data folder's "/assets" is unzipped in place,
// behind the loading bar, and deleted once all its entries were written;
// then the completion callback runs. "unzipStreamingAssets" = 1 is saved
// only when every archive was unpacked whole, so an archive that failed (or a
// run that was cut short) is unpacked again at the next start. Archives are
// unpacked on worker threads; the main thread only reports progress.

#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Task.h"
#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"

class CUnzipStreamingAssets : public engine::Behaviour {
public:
    static inline const std::string FLAG_KEY = "unzipStreamingAssets";
    static inline const std::string TIP = "请稍候，首次进入游戏需要解压少量资源";
    // Archives unpacked at the same time.
    static constexpr int32_t MAX_WORKERS = 4;

    static engine::Ref<CUnzipStreamingAssets> m_instance;
    // Added, disabled, to the main camera's object when missing.
    static CUnzipStreamingAssets* GetInstance();

    void CheckUnzip(const EVENT_ELEMENT& callback, const script::Value& param);
    void StartUnzip();

    EVENT_ELEMENT mCallback;
    script::Value mCallbackParam;
    std::string outputPath;
    int64_t mTotalSize = 0;
    int64_t mCurrentSize = 0;
    int32_t mTotal = 0;
    int32_t mCurrent = 0;
    int32_t mFailed = 0;  // archives kept because not every entry was written
    int checkCount = 0;

    void Awake() override;

private:
    engine::Task UnzipOne(std::string archive);
    void Progress();
    void Complete();
    int32_t m_running = 0;
};
