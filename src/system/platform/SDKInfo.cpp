#include "system/platform/SDKInfo.h"

#include <vector>

#include "system/core/settings/ServerConfig.h"

int32_t SDKInfo::availMemory = 0;

void SDKInfo::SetPhoneInfo(const std::string& info) {
    std::vector<std::string> fields(1);
    for (char c : info) {
        if (c == '~')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (fields.size() >= 5) ServerConfig::IMEI = fields[4];
}
