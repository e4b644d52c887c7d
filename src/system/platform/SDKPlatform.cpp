/*
 * Takes SDK start-up from the configuration line to the static platform state, and later turns
 * login information into the session-check address. Init creates the bridge, parses the line it
 * read, stores the result and then calls the receiver. analytical builds on the platform and
 * market that Init stored, so it belongs after it. ParseConfig touches no static state, so an
 * unusable line leaves the platform, channel and market as they were.
 */
#include "system/platform/SDKPlatform.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <vector>

#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/ServerConfig.h"
#include "system/core/util/UtilObject.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/ZebSDKCallback.h"

SDKPlatformType SDKPlatform::CUR_PLATFORM = SDKPlatformType::none;
bool SDKPlatform::IsPackageAll = false;
bool SDKPlatform::isInit = false;
std::string SDKPlatform::ChannelID = "0";

namespace {

std::string Lower(const std::string& s) {
    std::string l;
    // The cast matters: tolower is undefined for negative values, which bytes above 127 are where
    // char is signed.
    for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Percent-encodes a query value; escapes already present stay as they are.
std::string EncodeValue(const std::string& v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(v[i]);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == '%' && i + 2 < v.size() && IsHex(v[i + 1]) && IsHex(v[i + 2])) {
            // Just the "%" is copied; its two digits follow as ordinary characters in the next
            // rounds. So "a%20b c" becomes "a%20b%20c", while a lone "%" as in "5%" becomes
            // "5%25".
            out += '%';
        } else {
            out += '%';
            // High half first, then low half: a space, 0x20, gives "20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// "a=b&c=d" with every value encoded; names stay.
std::string EncodeQuery(const std::string& query) {
    std::string out;
    std::istringstream in(query);
    bool first = true;
    for (std::string pair; std::getline(in, pair, '&'); first = false) {
        if (!first) out += '&';
        const size_t eq = pair.find('=');
        // The first "=" alone splits name from value, so "a=b=c" becomes "a=b%3Dc". A piece
        // without "=" is copied unencoded.
        out += eq == std::string::npos ? pair : pair.substr(0, eq + 1) + EncodeValue(pair.substr(eq + 1));
    }
    return out;
}

}  // namespace

void SDKPlatform::ResetForTests() {
    CUR_PLATFORM = SDKPlatformType::none;
    IsPackageAll = false;
    isInit = false;
    ChannelID.assign(1, '0');  // not = "0": GCC 12 warns wrongly on that
}

// A null error pointer is allowed; the reason is then dropped.
std::optional<SDKPlatform::Config> SDKPlatform::ParseConfig(const std::string& line, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Config> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (line.size() > SDKInterface::kMaxConfigBytes)
        return fail("it is longer than " + std::to_string(SDKInterface::kMaxConfigBytes) + " bytes");
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() < 2) return fail("it needs at least two words, found " + std::to_string(words.size()));
    Config c;
    const std::string first = Lower(words[0]);
    if (first != "true" && first != "false")
        return fail("the first word must be true or false, found \"" + words[0] + "\"");
    c.packageAll = first == "true";
    // The whole-package flag is kept, the platform stays none, and words after "nosdk" are not
    // looked at.
    if (Lower(words[1]) == "nosdk") return c;
    std::optional<SDKPlatformType> platform = SDKPlatformTypeFromName(words[1]);
    if (!platform) return fail("\"" + words[1] + "\" names no SDK platform");
    c.platform = *platform;
    if (words.size() == 2) return c;
    // Channel and market come as a pair or not at all; words after the fourth are ignored.
    if (words.size() == 3) return fail("the channel \"" + words[2] + "\" comes without a market number");
    int32_t market = 0;
    const std::string& m = words[3];
    auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), market);
    // The end test refuses trailing text such as "12a"; a value beyond 32 bits fails through ec.
    if (ec != std::errc() || end != m.data() + m.size())
        return fail("the market \"" + m + "\" is not a 32-bit integer");
    c.channel = words[2];
    c.market = market;
    return c;
}

void SDKPlatform::Init() {
    if (isInit) return;
    ServerConfig::initLocalTest();
    // Set before the bridge and the receiver run, so an Init called from within them returns at
    // once, and a failed start-up is not tried again.
    isInit = true;
    DB::Log("ServerConfig isInit");
    SDKInterface::Create();
    const std::optional<std::string>& line = SDKInterface::sdkConfig;
    if (!line || line->empty()) return;
    std::string why;
    std::optional<Config> config = ParseConfig(*line, &why);
    if (!config) {
        DB::LogError("SDKPlatform: the SDK configuration in " + SDKInterface::sdkConfigSource + " is unusable: " + why +
                     "; start-up stops here");
        return;
    }
    IsPackageAll = config->packageAll;
    CUR_PLATFORM = config->platform;
    // Without a channel and market in the line, ServerConfig keeps the values it has.
    if (config->channel) ServerConfig::m_channel = *config->channel;
    if (config->market) ServerConfig::m_market = *config->market;
    // Made from the market number, not from the channel word: "true quila abc 12" gives ChannelID
    // "12" and m_channel "abc".
    ChannelID = std::to_string(ServerConfig::m_market);
    // Comes last because the receiver goes on with start-up inside this call and needs the values
    // above.
    if (ZebSDKCallback* receiver = ZebSDKCallback::getInstance()) receiver->OnInitSuc();
}

bool SDKPlatform::analytical(const std::string& info) {
    std::string query = info;
    // With no platform chosen the information is ignored, and the query is built from the user ID
    // in ServerConfig.
    if (CUR_PLATFORM == SDKPlatformType::none) query = "r=drelvan&sid=" + ServerConfig::m_userID;
    const bool plain = UtilObject::ToBool(GameData::getInstance()->GetLocalValue(key_session_check_http));
    const std::string address =
        std::string(plain ? "http://" : "https://") + ServerConfig::m_center_server + "/vemk/api/check_session.php";
    const std::string version = GameData::getInstance()->GetLocalValue(GameData::key_bigVersion).value_or("");
    // With information "sid=a b", market 12 and version "1.2", the part after "?" is
    // "sid=a%20b&package=12&v=1.2".
    ServerConfig::m_serverURL = address + "?" + EncodeQuery(query) +
                                "&package=" + std::to_string(ServerConfig::m_market) + "&v=" + EncodeValue(version);
    // Logged without the query, which carries login data.
    DB::Log("login-==" + address);
    return true;
}
