#pragma once
// First-run unpacking on phones: once per installation the zip archives named
// in the shipped first-package list are read from the read-only asset folder
// and unzipped into the writable asset folder by eight tasks, behind the
// loading bar; then the completion callback runs. An archive missing from the
// package counts as processed. "copyStreamingToLocal" = 1 is saved only when
// no archive was damaged; the damaged ones are remembered and a later start
// unpacks only them, keeping the folder (it holds hot-updated bundles by
// then). A run killed before it completed starts over with the folder emptied.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Task.h"
#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"

class CCopyStreamingToLocal : public engine::SwitchableComponent {
public:
    static inline const std::string FLAG_KEY = "copyStreamingToLocal";
    static inline const std::string TIP = "请稍候，首次进入游戏需要解压少量资源，该过程不消耗流量";
    // The archives a completed run could not unpack whole, one name a line.
    static inline const std::string RETRY_KEY = "copyStreamingToLocalRetry";
    static constexpr int32_t TASK_COUNT = 8;

    static engine::Ref<CCopyStreamingToLocal> m_instance;
    // Added, disabled, to the main camera's object when missing.
    static CCopyStreamingToLocal* GetInstance();

    void StartCopy(const EVENT_ELEMENT& callback, const script::Value& param);

    // The ".zip" rows of the shipped first-package list "txt/list_asset_first"
    // (name|extension per line), in the list's order.
    static std::vector<std::string> FirstPackageArchives();
    // Group i of the names: at most n / 8 + 1 names each, filled in order.
    static std::vector<std::vector<std::string>> SplitGroups(const std::vector<std::string>& names);

    EVENT_ELEMENT mCallback;
    script::Value mCallbackParam;
    int32_t mTotal = 0;
    int32_t mCurrent = 0;
    int32_t mFailed = 0;  // archives read but not unpacked whole
    std::vector<std::string> mFailedNames;
    int startCount = 0;

private:
    // The names of RETRY_KEY; none when the last run was no completed one.
    static std::optional<std::vector<std::string>> RetryNames();
    engine::Task CopyGroup(std::vector<std::string> names, std::string target);
    void Progress();
    void Complete();
};
