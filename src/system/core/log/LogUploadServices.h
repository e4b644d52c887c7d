#pragma once
// Where the log hands what it wrote while uploads are on (DB::IsActiveHttp):
// every error and exception the local file took, and the scripts' own
// SendLogByHttp calls.
// The error upload above the log implements it (the upload's bookkeeping
// lives on the log component); the start-up installs it.

#include <string>

#include "engine/Log.h"
#include "engine/Service.h"

class DB;

class LogUploadServices : public engine::Service<LogUploadServices> {
public:
    static constexpr const char* kServiceName = "LogUploadServices";

    virtual void Upload(DB& log, const std::string& condition, const std::string& stackTrace, engine::LogType type) = 0;
};
