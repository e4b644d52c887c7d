/*
 * Unpacks the archives shipped with the application into the asset bundle folder once. StartCopy
 * goes straight to the callback when the saved flag is set; otherwise it reads the archive names,
 * shows the loading bar and starts several tasks that fetch and unpack their share one archive
 * after another. The tasks share mCurrent and mTotal, and the one that brings them level runs
 * Complete, which saves the flag, closes the bar and calls back.
 */
#include "system/launcher/CCopyStreamingToLocal.h"

#include <filesystem>

#include "engine/Resources.h"
#include "engine/WebRequest.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/util/Util.h"
#include "system/launcher/CLoadSlider.h"
#include "system/archive/UtilityZip.h"

engine::Ref<CCopyStreamingToLocal> CCopyStreamingToLocal::m_instance;

CCopyStreamingToLocal* CCopyStreamingToLocal::GetInstance() { return ManagerOnMainCamera(m_instance, true); }

// Each row holds fields split by bars, the name first and the extension second; a third field is
// optional. The rows a|E|9 and a|E both give a when E equals the zip extension. A row without a
// bar is skipped, and a missing list gives no names.
std::vector<std::string> CCopyStreamingToLocal::FirstPackageArchives() {
    std::vector<std::string> names;
    engine::Ref<engine::TextAsset> list = engine::Resources::LoadTextAsset("txt/list_asset_first");
    if (!list) return names;
    const std::string text = list->GetText();
    size_t pos = 0;
    // Both \r and \n end a row, so \r\n yields an empty row that is skipped. After the last row
    // pos is size + 1, which ends the loop.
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

void CCopyStreamingToLocal::StartCopy(const EVENT_ELEMENT& callback, const script::Value& param) {
    ++startCount;
    if (GameData::getInstance()->GetLocalValue(FLAG_KEY)) {
        if (callback) callback(param);
        return;
    }
    mCallback = callback;
    mCallbackParam = param;
    const std::vector<std::string> names = FirstPackageArchives();
    if (names.empty()) {
        DB::LogError("error : 首包资源为空");
        Complete();
        return;
    }
    mTotal = static_cast<int32_t>(names.size());
    mCurrent = 0;
    CLoadSlider::Instance()->CreateLoadSliderUI("ui_loadSlider");
    CLoadSlider::Instance()->SetTextTips(TIP);
    SetEnabled(true);

    const std::string target = GlobalPath::PATH_ASSETBUNDLE();
    std::filesystem::create_directories(target);
    try {
        Util::DeleteDirectory(target, false);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
    // Gives at most eight groups: 7 names make 7 groups of 1, while 20 names make groups of 3, so
    // 7 tasks with 2 names in the last.
    const size_t per = names.size() / 8 + 1;
    for (size_t first = 0; first < names.size(); first += per) {
        const size_t last = std::min(names.size(), first + per);
        StartTask(CopyGroup(std::vector<std::string>(names.begin() + first, names.begin() + last), target));
    }
}

engine::Task CCopyStreamingToLocal::CopyGroup(std::vector<std::string> names, std::string target) {
    for (const std::string& name : names) {
        const std::string url = GlobalPath::PATH_ASSETBUNDLE_STREAMING() + name + GlobalPath::Extension_Zip;
        engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(url);
        req->Send();
        co_await req;
        if (req->IsNetworkError()) {
            DB::LogError(url + "\n首包资源解压失败：" + req->GetError());
        } else {
            UtilityZip::UnzipFile(std::span<const uint8_t>(req->GetData()), target);
        }
        // A failed archive counts too; without that mCurrent could not reach mTotal and the
        // callback would not run.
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
    GameData::getInstance()->Save(FLAG_KEY, 1);
    DB::Log("首包资源解压完毕!");
    StopAllTasks();
    SetEnabled(false);
    CLoadSlider::Instance()->CloseLoadSliderUI();
    EVENT_ELEMENT cb = mCallback;
    if (cb) cb(mCallbackParam);
}
