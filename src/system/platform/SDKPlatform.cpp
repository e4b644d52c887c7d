#include "system/platform/SDKPlatform.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Application.h"
#include "engine/Resources.h"
#include "system/core/log/DB.h"
#include "system/core/settings/ServerConfig.h"
#include "system/platform/ZebSDKCallback.h"

SDKPlatformType SDKPlatform::CUR_PLATFORM = SDKPlatformType::none;
bool SDKPlatform::IsPackageAll = false;
bool SDKPlatform::isInit = false;
std::string SDKPlatform::ChannelID = "0";
std::string SDKPlatform::sdkConfig;

namespace {

std::string Trim(std::string s) {
    const char* ws = " \t\r\n";
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool IEquals(const std::string& a, const char* b) {
    std::string l;
    for (char c : a) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l == b;
}

}  // namespace

void SDKPlatform::ResetForTests() {
    CUR_PLATFORM = SDKPlatformType::none;
    IsPackageAll = false;
    isInit = false;
    ChannelID.assign(1, '0');
    sdkConfig.clear();
}

std::string SDKPlatform::ReadConfigLine() {
    const std::string file = engine::Application::GetStreamingAssetsPath() + "/txt/sdkConfig.txt";
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        std::string line = Trim(ss.str());
        DB::LogError("SDKInterface Create using wwwSdkConfig=" + line);
        return line;
    }
    if (auto asset = engine::Resources::LoadTextAsset("txt/sdkConfig")) {
        std::string line = Trim(asset->GetText());
        DB::LogError("SDKInterface Create using TextAsset SdkConfig=" + line);
        return line;
    }
    return {};
}

void SDKPlatform::Init() {
    if (isInit) return;
    ServerConfig::initLocalTest();
    isInit = true;
    DB::Log("ServerConfig isInit");
    sdkConfig = ReadConfigLine();
    if (sdkConfig.empty()) {
        DB::LogError("SDKInterface 未读取到sdkConfig配置文件");
        return;
    }
    const std::vector<std::string> words = Words(sdkConfig);
    IsPackageAll = !words.empty() && IEquals(words[0], "true");
    if (words.size() > 1 && !IEquals(words[1], "nosdk")) {
        CUR_PLATFORM = SDKPlatformTypeFromName(words[1]).value_or(SDKPlatformType::none);
        if (words.size() > 2) {
            ServerConfig::m_channel = words[2];
            int32_t market = 0;
            const std::string m = words.size() > 3 ? words[3] : std::string();
            auto [p, ec] = std::from_chars(m.data(), m.data() + m.size(), market);
            if (m.empty() || ec != std::errc() || p != m.data() + m.size()) {
                DB::LogError("SDKPlatform: the market number of the SDK configuration is not an integer: " + m);
            } else {
                ServerConfig::m_market = market;
            }
        }
    }
    ChannelID = std::to_string(ServerConfig::m_market);
    if (ZebSDKCallback* receiver = ZebSDKCallback::getInstance()) receiver->OnInitSuc();
}
