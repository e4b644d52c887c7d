/*
 * Plays a prepared list of hot update reports to the caller's callbacks. BeginHotfix copies the
 * static plan and starts Run, which hands out one report per frame until an error, a progress of 1
 * or more, or the end of the list.
 */
#include "system/launcher/CHotfixManagerNew.h"

#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"

engine::Ref<CHotfixManagerNew> CHotfixManagerNew::g_instance;
bool CHotfixManagerNew::isCanHotfix = true;
std::vector<CHotfixManagerNew::Report> CHotfixManagerNew::plannedReports;
int CHotfixManagerNew::beginCount = 0;

void CHotfixManagerNew::ResetForTests() {
    g_instance.reset();
    isCanHotfix = true;
    plannedReports.clear();
    beginCount = 0;
}

CHotfixManagerNew* CHotfixManagerNew::getInstance() { return ManagerOnMainCamera(g_instance, true); }

void CHotfixManagerNew::BeginHotfix(const EVENT_ELEMENT_HOTFIX_PROGRESS& progress,
                                    const EVENT_ELEMENT_HOTFIX_ERROR& error) {
    DB::Log("开始热更请求");
    ++beginCount;
    SetEnabled(true);
    // Run works on its own copy, so a change to plannedReports during a run only affects the next
    // start.
    std::vector<Report> plan = plannedReports;
    if (plan.empty()) plan.push_back(Report{});  // nothing to download
    StartTask(Run(progress, error, std::move(plan)));
}

engine::Task CHotfixManagerNew::Run(EVENT_ELEMENT_HOTFIX_PROGRESS progress, EVENT_ELEMENT_HOTFIX_ERROR error,
                                    std::vector<Report> plan) {
    for (const Report& r : plan) {
        co_await engine::NextFrame{};
        if (r.isError) {
            error(r.error);
            co_return;
        }
        progress(r.progress, r.speed, r.hasCount, r.totalCount);
        if (r.progress >= 1) co_return;
    }
}
