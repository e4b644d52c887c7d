#include "system/launcher/unpack/CCopyStreamingToLocal.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/WebRequest.h"
#include "system/archive/UtilityZip.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/util/Util.h"
#include "system/archive/ArchiveUnpacker.h"
#include "system/core/util/BackgroundJob.h"
#include "system/archive/SafeName.h"
#include "system/launcher/screens/CLoadSlider.h"

engine::Ref<CCopyStreamingToLocal> CCopyStreamingToLocal::m_instance;

CCopyStreamingToLocal* CCopyStreamingToLocal::GetInstance() { return ManagerOnMainCamera(m_instance, true); }

std::vector<std::string> CCopyStreamingToLocal::FirstPackageArchives() {
    std::vector<std::string> names;
    engine::Ref<engine::TextAsset> list = engine::Resources::LoadTextAsset("txt/list_asset_first");
    if (!list) return names;
    const std::string text = list->GetText();
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string row = text.substr(pos, end - pos);
        pos = end + 1;
        if (row.empty()) continue;
        const size_t bar = row.find('|');
        if (bar == std::string::npos) continue;
        const size_t bar2 = row.find('|', bar + 1);
        const std::string ext = row.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
        if (ext == GlobalPath::Extension_Zip) names.push_back(row.substr(0, bar));
    }
    return names;
}

std::vector<std::vector<std::string>> CCopyStreamingToLocal::SplitGroups(const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> groups(TASK_COUNT);
    const size_t per = names.size() / TASK_COUNT + 1;
    for (size_t i = 0; i < names.size(); ++i) groups[i / per].push_back(names[i]);
    return groups;
}

void CCopyStreamingToLocal::StartCopy(const EVENT_ELEMENT& callback, const script::Value& param) {
    ++startCount;
    if (GameData::getInstance()->GetLocalValue(FLAG_KEY)) {
        if (callback) callback(param);
        return;
    }
    mCallback = callback;
    mCallbackParam = param;
    std::vector<std::string> names = FirstPackageArchives();
    // A start after a run that completed with damaged archives: the folder
    // already holds the other archives and, by now, hot-updated bundles, so
    // only the damaged ones are unpacked again and nothing is emptied.
    const std::optional<std::vector<std::string>> retry = RetryNames();
    if (retry) {
        std::erase_if(names,
                      [&](const std::string& n) { return std::find(retry->begin(), retry->end(), n) == retry->end(); });
    }
    if (names.empty()) {
        if (!retry) DB::LogError("error : 首包资源为空");
        Complete();
        return;
    }
    mTotal = static_cast<int32_t>(names.size());
    mCurrent = 0;
    mFailed = 0;
    mFailedNames.clear();
    CLoadSlider::Instance()->CreateLoadSliderUI("ui_loadSlider");
    CLoadSlider::Instance()->SetTextTips(TIP);
    SetEnabled(true);

    const std::string target = GlobalPath::PATH_ASSETBUNDLE();
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (!retry) {
        // A first attempt (or one killed before it completed, so before any
        // hot update ran): whatever it left behind goes first.
        try {
            Util::DeleteDirectory(target, false);
        } catch (const std::exception& e) {
            DB::LogError(std::string("首包资源目录清理失败：") + e.what());
        }
    }
    for (std::vector<std::string>& group : SplitGroups(names)) {
        if (!group.empty()) StartTask(CopyGroup(std::move(group), target));
    }
}

std::optional<std::vector<std::string>> CCopyStreamingToLocal::RetryNames() {
    const std::optional<std::string> text = GameData::getInstance()->GetLocalValue(RETRY_KEY);
    if (!text) return std::nullopt;
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos <= text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        if (end > pos) names.push_back(text->substr(pos, end - pos));
        pos = end + 1;
    }
    return names;
}

engine::Task CCopyStreamingToLocal::CopyGroup(std::vector<std::string> names, std::string target) {
    const bool ios = engine::Application::GetPlatform() == engine::RuntimePlatform::IPhonePlayer;
    for (const std::string& name : names) {
        const std::string path = GlobalPath::PATH_ASSETBUNDLE_STREAMING() + name + GlobalPath::Extension_Zip;
        // On iOS the folder is read as a file URL, so the characters that
        // mean something in a URL are escaped.
        const std::string url = ios ? "file://" + Util::EscapeCharacter(path) : path;
        auto error = std::make_shared<std::string>();
        // An archive that cannot be read is not in this package: it counts as
        // processed. One that was read but not unpacked whole is damaged and
        // is tried again at a later start.
        auto damaged = std::make_shared<bool>(false);
        if (!SafeName::IsConfined(name)) {
            *error = "name leads outside the asset folder";
        } else if (path.find("://") == std::string::npos) {
            // A folder of plain files: the worker reads the archive itself,
            // so no frame waits for the read.
            BackgroundJob job([path, target, error, damaged] {
                std::error_code ec;
                if (!std::filesystem::is_regular_file(path, ec))
                    *error = "Cannot open the file: " + path;
                else {
                    ArchiveUnpacker::Progress progress;
                    ArchiveUnpacker::Unpack(path, target, progress);
                    if (!progress.Whole()) {
                        *error = "unzip failed";
                        *damaged = true;
                    }
                }
            });
            co_await job;
        } else {
            // Inside the application package: only the engine's request reads it.
            engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(url);
            req->Send();
            co_await req;
            if (!req->IsSuccess()) {
                *error = req->GetError().empty() ? "status " + std::to_string(req->GetResponseCode()) : req->GetError();
            } else {
                auto bytes = std::make_shared<std::vector<uint8_t>>(req->GetData());
                req.reset();
                BackgroundJob job([bytes, target, error, damaged] {
                    if (!UtilityZip::UnzipFile(*bytes, target)) {
                        *error = "unzip failed";
                        *damaged = true;
                    }
                });
                co_await job;
            }
        }
        if (!error->empty()) {
            DB::LogError(url + "\n首包资源解压失败：" + *error);
            if (*damaged) {
                ++mFailed;
                mFailedNames.push_back(name);
            }
        }
        ++mCurrent;
        Progress();
    }
}

void CCopyStreamingToLocal::Progress() {
    CLoadSlider::Instance()->SetTextTips(TIP + "(" + std::to_string(mCurrent) + "/" + std::to_string(mTotal) + ")");
    CLoadSlider::Instance()->UpdateProgressReal(mTotal > 0 ? static_cast<float>(mCurrent) / mTotal : 1.0f);
    if (mCurrent == mTotal) Complete();
}

void CCopyStreamingToLocal::Complete() {
    GameData* data = GameData::getInstance();
    if (mFailed == 0) {
        data->Save(FLAG_KEY, 1);
        data->Delete(RETRY_KEY);
        DB::Log("首包资源解压完毕!");
    } else {
        // Not marked done; the next start unpacks only these again.
        std::sort(mFailedNames.begin(), mFailedNames.end());
        std::string text;
        for (const std::string& n : mFailedNames) text += (text.empty() ? "" : "\n") + n;
        data->Save(RETRY_KEY, text);
        DB::LogError("首包资源解压失败：" + std::to_string(mFailed) + "/" + std::to_string(mTotal));
    }
    StopAllTasks();
    SetEnabled(false);
    CLoadSlider::Instance()->CloseLoadSliderUI();
    EVENT_ELEMENT cb = mCallback;
    if (cb) cb(mCallbackParam);
}
