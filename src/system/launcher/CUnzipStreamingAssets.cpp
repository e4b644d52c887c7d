/*
 * Unpacks the zip archives found under the output folder once, then calls back. CheckUnzip skips
 * the work when the saved flag is set; StartUnzip gathers the archives and their total size,
 * prepares the bar and starts one task per archive. The tasks share the counts of archives and
 * bytes, and the last to finish runs Complete, which saves the flag, closes the bar and calls the
 * stored callback.
 */
#include "system/launcher/CUnzipStreamingAssets.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/scene/ManagerHost.h"
#include "system/launcher/CLoadSlider.h"
#include "system/archive/UtilityZip.h"

namespace fs = std::filesystem;

engine::Ref<CUnzipStreamingAssets> CUnzipStreamingAssets::m_instance;

CUnzipStreamingAssets* CUnzipStreamingAssets::GetInstance() { return ManagerOnMainCamera(m_instance, true); }

void CUnzipStreamingAssets::Awake() { outputPath = GlobalPath::PATH_STREAMINGASSETS() + "/assets"; }

void CUnzipStreamingAssets::CheckUnzip(const EVENT_ELEMENT& callback, const script::Value& param) {
    ++checkCount;
    if (GameData::getInstance()->GetLocalValue(FLAG_KEY)) {
        if (callback) callback(param);
        return;
    }
    mCallback = callback;
    mCallbackParam = param;
    StartUnzip();
}

void CUnzipStreamingAssets::StartUnzip() {
    std::vector<std::string> archives;
    std::error_code ec;
    if (fs::is_directory(outputPath, ec)) {
        // The error_code forms keep the walk from throwing on a folder that cannot be read; the
        // loop then ends with the archives found so far.
        for (auto it = fs::recursive_directory_iterator(outputPath, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().extension() == GlobalPath::Extension_Zip) {
                archives.push_back(it->path().string());
            }
        }
    }
    if (archives.empty()) {
        DB::LogError("error : 首包资源为空");
        Complete();
        return;
    }
    mTotal = static_cast<int32_t>(archives.size());
    mCurrent = 0;
    mTotalSize = 0;
    mCurrentSize = 0;
    // The total must be known before the tasks run, as each archive counts by its share of bytes:
    // 30 of 120 MB shows 25.0%.
    for (const std::string& a : archives) mTotalSize += static_cast<int64_t>(fs::file_size(a, ec));
    CLoadSlider* bar = CLoadSlider::Instance();
    if (bar->Exists())
        bar->ResetProgress();
    else
        bar->CreateLoadSliderUI("ui_loadSlider");
    bar->SetTextTips(TIP);
    SetEnabled(true);
    for (const std::string& a : archives) StartTask(UnzipOne(a));
}

engine::Task CUnzipStreamingAssets::UnzipOne(std::string archive) {
    co_await engine::NextFrame{};
    std::error_code ec;
    // Read before the archive is removed, since the size is gone afterwards.
    const int64_t size = static_cast<int64_t>(fs::file_size(archive, ec));
    UtilityZip::UnzipFile(archive, outputPath);  // logs its own failures
    fs::remove(archive, ec);
    mCurrentSize += size;
    char tip[160];
    std::snprintf(tip, sizeof tip, "%s %.1f%%", TIP.c_str(),
                  mTotalSize > 0 ? 100.0 * static_cast<double>(mCurrentSize) / static_cast<double>(mTotalSize) : 100.0);
    CLoadSlider::Instance()->SetTextTips(tip);
    CLoadSlider::Instance()->UpdateProgress(
        mTotalSize > 0 ? static_cast<float>(mCurrentSize) / static_cast<float>(mTotalSize) : 1.0f);
    // The number of archives decides the end, not the bytes, so an empty archive counts too.
    if (++mCurrent == mTotal) Complete();
}

void CUnzipStreamingAssets::Complete() {
    GameData::getInstance()->Save(FLAG_KEY, 1);
    DB::Log("首包资源解压完毕!");
    StopAllTasks();
    SetEnabled(false);
    CLoadSlider::Instance()->CloseLoadSliderUI();
    EVENT_ELEMENT cb = mCallback;
    if (cb) cb(mCallbackParam);
}
