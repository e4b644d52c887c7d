#pragma once
// The hot update, least form: BeginHotfix logs, enables the component and
// runs as a task that plays its planned reports, one per frame, on the main
// thread; without a plan it finds nothing to download and reports
// (1, 0, 1, 1). Every report and every start is recorded.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Task.h"
#include "system/core/callbacks/CallbackTypes.h"

class CHotfixManagerNew : public engine::Behaviour {
public:
    struct Report {
        bool isError = false;
        float progress = 1, speed = 0;
        int64_t hasCount = 1, totalCount = 1;
        HotfixError error = HotfixError::ApplyError;
    };

    static engine::Ref<CHotfixManagerNew> g_instance;
    // Added, disabled, to the main camera's object when missing.
    static CHotfixManagerNew* getInstance();
    // True at start; the permission answer sets it.
    static bool isCanHotfix;

    void BeginHotfix(const EVENT_ELEMENT_HOTFIX_PROGRESS& progress, const EVENT_ELEMENT_HOTFIX_ERROR& error);

    // What the next runs report, in order (the last one should end the run).
    static std::vector<Report> plannedReports;
    static int beginCount;
    static void ResetForTests();

private:
    engine::Task Run(EVENT_ELEMENT_HOTFIX_PROGRESS progress, EVENT_ELEMENT_HOTFIX_ERROR error,
                     std::vector<Report> plan);
};
