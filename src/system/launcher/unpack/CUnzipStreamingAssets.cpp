/*
 * Unpacks the zip archives below outputPath in place, each in a background job watched by its own
 * task. CheckUnzip stores the callback and calls StartUnzip, which sets the totals and starts one
 * UnzipOne per archive; the task that brings mCurrent up to mTotal runs Complete. Awake has to run
 * first, since it sets outputPath. Jobs touch no member: they work on copies and report through a
 * shared Progress.
 */
#include "system/launcher/unpack/CUnzipStreamingAssets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/archive/ArchiveUnpacker.h"
#include "system/core/util/BackgroundJob.h"
#include "system/launcher/screens/CLoadSlider.h"

namespace fs = std::filesystem;

namespace {
// The temporary name an entry is written under before its rename:
// "." + name + ".unzip-" + six characters.
bool IsInterruptedWrite(const std::string& file) {
    const size_t mark = file.rfind(".unzip-");
    // ".unzip-" is 7 characters and the suffix 6, hence 13: in ".a.txt.unzip-Ab12Cd" the mark is
    // at 6 and the size is 19.
    return file.size() > 1 && file[0] == '.' && mark != std::string::npos && mark > 0 && file.size() == mark + 13;
}
}  // namespace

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
        for (auto it = fs::recursive_directory_iterator(outputPath, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            if (it->path().extension() == GlobalPath::Extension_Zip) {
                archives.push_back(it->path().string());
            } else if (IsInterruptedWrite(it->path().filename().string())) {
                // Left by a run that was killed while it wrote an entry.
                std::error_code rm;
                fs::remove(it->path(), rm);
            }
        }
    }
    std::sort(archives.begin(), archives.end());
    mTotal = static_cast<int32_t>(archives.size());
    mCurrent = 0;
    mFailed = 0;
    mTotalSize = 0;
    mCurrentSize = 0;
    // mFailed is 0 here, so Complete saves the flag. A run killed after deleting its last archive
    // but before saving ends this way at the next start.
    if (archives.empty()) {
        DB::LogError("error : 首包资源为空");
        Complete();
        return;
    }
    for (const std::string& a : archives) {
        const auto size = fs::file_size(a, ec);
        if (!ec) mTotalSize += static_cast<int64_t>(size);
    }
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    if (bar->Exists())
        bar->ResetProgress();
    else
        bar->CreateLoadSliderUI("ui_loadSlider");
    bar->SetTextTips(TIP);
    SetEnabled(true);
    // mTotal is final before the first task starts, so no early task can take itself for the last.
    for (const std::string& a : archives) StartTask(UnzipOne(a));
}

engine::Task CUnzipStreamingAssets::UnzipOne(std::string archive) {
    co_await engine::WaitUntil{[this] { return m_running < MAX_WORKERS; }};
    ++m_running;
    auto progress = std::make_shared<ArchiveUnpacker::Progress>();
    // The part of this archive already added to mCurrentSize; readings of 100 and then 250 add 100
    // and then 150.
    int64_t reported = 0;
    {
        BackgroundJob job(
            [archive, folder = outputPath, progress] { ArchiveUnpacker::Unpack(archive, folder, *progress); });
        while (!job.IsDone()) {
            co_await engine::NextFrame{};
            const int64_t now = progress->compressedDone.load(std::memory_order_relaxed);
            if (now != reported) {
                mCurrentSize += now - reported;
                reported = now;
                Progress();
            }
        }
        job.Get();
    }
    --m_running;
    // The job can finish between two polls, so the bytes since the last reading are added here.
    const int64_t now = progress->compressedDone.load(std::memory_order_relaxed);
    mCurrentSize += now - reported;
    Progress();
    if (progress->Whole()) {
        // A failed delete is only logged; it does not raise mFailed, so the flag can still be
        // saved.
        std::error_code ec;
        fs::remove(archive, ec);
        if (ec) DB::LogError("首包资源删除失败：" + archive + " " + ec.message());
    } else {
        // Kept for the next start, which tries it again.
        ++mFailed;
        DB::LogError("首包资源解压失败：" + archive);
    }
    // Comes last because Complete reads mFailed and stops all tasks, this one included.
    if (++mCurrent == mTotal) Complete();
}

void CUnzipStreamingAssets::Progress() {
    double fraction = mTotalSize > 0 ? static_cast<double>(mCurrentSize) / static_cast<double>(mTotalSize) : 0.0;
    // An archive whose size could not be read is missing from mTotalSize but still adds to
    // mCurrentSize, which can push the fraction above 1.
    fraction = std::clamp(fraction, 0.0, 1.0);
    char tip[256];
    std::snprintf(tip, sizeof tip, "%s %.1f%%", TIP.c_str(), fraction * 100.0);
    CLoadSlider::Instance()->SetTextTips(tip);
    CLoadSlider::Instance()->UpdateProgress(static_cast<float>(fraction));
}

void CUnzipStreamingAssets::Complete() {
    if (mFailed == 0) {
        GameData::getInstance()->Save(FLAG_KEY, 1);
        DB::Log("首包资源解压完毕!");
    } else {
        DB::LogError("首包资源解压失败：" + std::to_string(mFailed) + "/" + std::to_string(mTotal));
    }
    StopAllTasks();
    SetEnabled(false);
    CLoadSlider::Instance()->CloseLoadSliderUI();
    // Called through a copy, so a callback that starts another check may replace mCallback while
    // it runs. It is called after failures too.
    EVENT_ELEMENT cb = mCallback;
    if (cb) cb(mCallbackParam);
}
