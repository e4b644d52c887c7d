/*
 * Reports a numbered start-up step unless the local settings already hold a mark for it.
 * SendPointData checks and saves the mark, then starts SendTask, which does the request over later
 * frames.
 */
#include "system/core/report/CSendPoint.h"

#include "engine/Engine.h"
#include "engine/WebRequest.h"
#include "system/core/scene/DriverHost.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/settings/DeviceServices.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"

std::string CSendPoint::m_deviceID;

// Device "abc" and step 20 give "abc_step_20"; m_deviceID must be filled first, as SendPointData
// does.
std::string CSendPoint::MarkKey(int32_t pStep) { return m_deviceID + "_step_" + std::to_string(pStep); }

void CSendPoint::SendPointData(int32_t pStep) {
    if (m_deviceID.empty()) m_deviceID = DeviceServices::Get().GetDeviceID();
    const std::string key = MarkKey(pStep);
    GameData* gd = GameData::getInstance();
    auto sent = gd->GetLocalValue(key);
    // A mark that is present but empty counts as not sent.
    if (sent && !sent->empty()) return;
    gd->Save(key, pStep);
    std::string url = GlobalPath::GetPointLink(pStep);
    if (url.empty()) return;
    // The start-up driver hosts the task; without one the point still goes out.
    if (engine::SwitchableComponent* host = DriverHost::Driver()) {
        host->StartTask(SendTask(std::move(url), 2));
    } else {
        engine::Engine::Instance().StartTask(SendTask(std::move(url), 2));
    }
}

// Takes url by value so the coroutine owns its text after the caller has returned. Each attempt
// builds a new request, and the certificate check is attached before sending.
engine::Task CSendPoint::SendTask(std::string url, int tries) {
    for (int attempt = 1; attempt <= tries; ++attempt) {
        auto request = engine::WebRequest::Get(url);
        CertificateCheck::Attach(*request);
        request->Send();
        co_await request;
        if (!request->IsNetworkError()) co_return;
    }
}
