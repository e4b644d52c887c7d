#pragma once
// The error upload: each distinct error or exception the log wrote is sent
// once to the server's "/zt/logClient/" endpoint with the device, build,
// server and role, while the scripts run and DB::IsActiveHttp is on. It sits
// above the settings it reads and observes the log as its LogUploadServices
// (the start-up installs one).

#include <string>

#include "system/core/log/DB.h"
#include "system/core/log/LogUploadServices.h"

class ErrorUpload final : public LogUploadServices {
public:
    // The upload query for one pair text; false when a value could not be
    // obtained.
    static bool BuildQuery(const std::string& pairText, std::string& query);

    void Upload(DB& log, const std::string& condition, const std::string& stackTrace, engine::LogType type) override;

private:
    bool m_buildingUrl = false;
};
