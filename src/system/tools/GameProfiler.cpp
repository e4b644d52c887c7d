/*
 * Measures the frame rate, raises script events while it is low and logs the low samples. Update
 * counts frames until an interval has passed; Sample then computes mFps and mMs, advances two
 * counters of low samples, calls the Lua function HandleEvent when one is due and hands over to
 * Record. Record keeps a bounded list in memory and has WriteRecord add rows to a log file. The
 * GUI pass draws the latest sample and the list's tallies. Start must run before the first record,
 * because it turns LOG_FILE_PATH into a full path.
 */
#include "system/tools/GameProfiler.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "engine/ImmediateGui.h"
#include "engine/Rect.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "script/Value.h"
#include "system/core/log/DB.h"
#include "system/lua/CLuaManager.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/iosUtil.h"
#include "system/world/CAvatarManager.h"

using engine::Application;
using engine::ImmediateGui;
using engine::RuntimePlatform;

engine::Ref<GameProfiler> GameProfiler::Instance;

std::string GameProfiler::LocalDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(buf);
}

// A replaceable source of the time text in the records and the log file; ResetForTests puts the
// local clock back.
std::function<std::string()> GameProfiler::DateTimeText = &GameProfiler::LocalDateTime;

void GameProfiler::ResetForTests() {
    Instance = nullptr;
    DateTimeText = &GameProfiler::LocalDateTime;
}

void GameProfiler::DeclareFields(engine::Fields<GameProfiler>& f) {
    // The keys are plain strings, so renaming a member doesn't rename its key. The running
    // counters and the list are not declared here.
    f.Field("LOG_FILE_PATH", &GameProfiler::LOG_FILE_PATH)
        .Field("FPS_LIMIT_FIRST", &GameProfiler::FPS_LIMIT_FIRST)
        .Field("FPS_LIMIT_FIRST_TIME", &GameProfiler::FPS_LIMIT_FIRST_TIME)
        .Field("FPS_LIMIT_SECOND", &GameProfiler::FPS_LIMIT_SECOND)
        .Field("FPS_LIMIT_SECOND_TIME", &GameProfiler::FPS_LIMIT_SECOND_TIME)
        .Field("eventFirst", &GameProfiler::eventFirst)
        .Field("eventSecond", &GameProfiler::eventSecond)
        .Field("isStartListener", &GameProfiler::isStartListener)
        .Field("isEnergyCons", &GameProfiler::isEnergyCons)
        .Field("isOpenRecord", &GameProfiler::isOpenRecord)
        .Field("isOpenGUI", &GameProfiler::isOpenGUI)
        .Field("fontSizeFps", &GameProfiler::fontSizeFps)
        .Field("fontSizeLog", &GameProfiler::fontSizeLog)
        .Field("pingTime", &GameProfiler::pingTime)
        .Field("LOG_LIST_MAX", &GameProfiler::LOG_LIST_MAX);
}

namespace {

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. "网络" has six
// bytes but counts as 2, so Pad adds 36 spaces to reach a width of 38.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Left-aligned in a column of `width` characters (wider texts are kept whole).
std::string Pad(const std::string& s, size_t width) {
    const size_t n = CodePoints(s);
    return n >= width ? s : s + std::string(width - n, ' ');
}

// The line break comes first, so the file's last row has none after it and the next row supplies
// its own.
std::string Row(const std::array<std::string, 7>& cells, const std::array<size_t, 7>& widths) {
    std::string out = "\n";
    for (size_t i = 0; i < cells.size(); ++i) out += Pad(cells[i], widths[i]);
    return out;
}

// ReadDevice fills these by position and all are strings, so a changed order would compile and put
// texts under the wrong headings.
struct DeviceTexts {
    std::string total, system, model, name, type, uid, used, available, network, battery;
};

DeviceTexts ReadDevice() {
    DeviceTexts d;
    switch (Application::GetPlatform()) {
        case RuntimePlatform::Android:
            d = {GameProfiler::size2string(AndroidUtil::GetTotalMemory()),
                 AndroidUtil::GetOperatingSystem(),
                 AndroidUtil::GetDeviceModel(),
                 AndroidUtil::GetDeviceName(),
                 GameProfiler::DeviceTypeName(AndroidUtil::GetDeviceType()),
                 AndroidUtil::GetDeviceUID(),
                 GameProfiler::size2string(AndroidUtil::GetCurProgressUsedMemory()),
                 GameProfiler::size2string(AndroidUtil::GetAvailableMemory()),
                 GameProfiler::ReachabilityName(AndroidUtil::GetNetworkReachability()),
                 std::to_string(AndroidUtil::GetBatteryLevel()) + "%"};
            break;
        case RuntimePlatform::IPhonePlayer:
            d = {GameProfiler::size2string(iosUtil::GetTotalMemory()),
                 iosUtil::GetOperatingSystem(),
                 iosUtil::GetDeviceModel(),
                 iosUtil::GetDeviceName(),
                 GameProfiler::DeviceTypeName(iosUtil::GetDeviceType()),
                 iosUtil::GetDeviceUID(),
                 GameProfiler::size2string(iosUtil::GetCurProgressUsedMemory()),
                 GameProfiler::size2string(iosUtil::GetAvailableMemory()),
                 GameProfiler::ReachabilityName(iosUtil::GetNetworkReachability()),
                 GameProfiler::FloatText(iosUtil::GetBatteryLevel()) + "%"};
            break;
        default: {
            // Platforms other than the two phones get fixed texts. The shift needs 64 bits, since
            // 8 << 30 is 8589934592, which size2string shows as 8192M.
            const std::string eight = GameProfiler::size2string(int64_t(8) << 30);
            d = {eight,     "Windows", "Windows",
                 "Windows", "Unknown", "Windows",
                 eight,     eight,     GameProfiler::ReachabilityName(2),
                 "100%"};
            break;
        }
    }
    return d;
}

// Limits recording to the Windows editor and the two phone platforms; elsewhere Sample still
// measures and raises events.
bool RecordsOn(RuntimePlatform p) {
    return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

}  // namespace

std::string GameProfiler::FloatText(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A value outside the table is shown as its number, so an unexpected one stays visible in the log;
// ReachabilityName does the same.
std::string GameProfiler::DeviceTypeName(int32_t t) {
    static const char* names[] = {"Unknown", "Handheld", "Console", "Desktop"};
    return t >= 0 && t < 4 ? names[t] : std::to_string(t);
}

std::string GameProfiler::ReachabilityName(int32_t r) {
    static const char* names[] = {"NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork"};
    return r >= 0 && r < 3 ? names[r] : std::to_string(r);
}

std::string GameProfiler::FPS_F2() const { return Fixed(mFps, 2); }

int32_t GameProfiler::FPS_INT() const {
    // 2147483520 is the largest float below 2^31, and converting a float that doesn't fit an int32
    // is undefined. The negated test also catches NaN, which fails every such comparison.
    if (!(std::fabs(mFps) < 2147483520.0f)) return 0;
    return static_cast<int32_t>(mFps);
}

std::string GameProfiler::size2string(int64_t n) {
    // "###.##": at most two decimals, no trailing zeros, no zero before the point.
    auto hashes = [](double v) {
        // The decimal point stops the trimming of zeros, so 100.00 becomes 100 and not 1, while
        // 1.50 becomes 1.5.
        std::string s = Fixed(v, 2);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
        if (s == "0") s.clear();
        return s;
    };
    // Both limits are exclusive: 1024 stays 1024B, 1536 gives 1.5K and 1048576 gives 1024K.
    // Negative sizes fall through to plain bytes.
    if (n > 1048576) return hashes(static_cast<double>(static_cast<float>(n) / 1024.0f / 1024.0f)) + "M";
    if (n > 1024) return hashes(static_cast<double>(static_cast<float>(n) / 1024.0f)) + "K";
    return std::to_string(n) + "B";
}

bool GameProfiler::FiresOn(int64_t length, int32_t period) {
    // A zero period would divide by zero: it never fires.
    if (period == 0) return false;
    // True at each multiple of the period, so a period of 5 fires at 5, 10 and 15. A length of 0
    // would fire too, which is why Sample increments its counters first. The sign of the period is
    // ignored, and the 64-bit absolute value also holds for the lowest int32.
    return length % std::llabs(static_cast<long long>(period)) == 0;
}

// The first number counts avatars whose uType is 1, the second those among them whose object is on
// layer 14 or 18, so the second can't exceed the first.
std::array<int32_t, 2> GameProfiler::GetPlayerCount() {
    std::array<int32_t, 2> count{0, 0};
    for (const auto& [uid, avatar] : CAvatarManager::getInstance()->m_dicAvatar) {
        (void)uid;
        if (!avatar || avatar->uType != 1) continue;
        ++count[0];
        const engine::GameObject* go = avatar->GetGameObject();
        if (go && (go->GetLayer() == 14 || go->GetLayer() == 18)) ++count[1];
    }
    return count;
}

int32_t GameProfiler::GetBattery() {
    switch (Application::GetPlatform()) {
        case RuntimePlatform::Android:
            return AndroidUtil::GetBatteryLevel();
        case RuntimePlatform::IPhonePlayer: {
            // The iOS level is scaled by 100 and cut to an integer, so 0.5 gives 50. A value that
            // doesn't fit, or NaN, gives 0.
            const float level = iosUtil::GetBatteryLevel() * 100.0f;
            return std::fabs(level) < 2147483520.0f ? static_cast<int32_t>(level) : 0;
        }
        default:
            return 100;
    }
}

// Gives 4 for a mobile device on a local network and 1 in all other cases, mobile data included.
int32_t GameProfiler::GetWifi() {
    return Application::IsMobilePlatform() &&
                   Application::GetInternetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork
               ? 4
               : 1;
}

void GameProfiler::Awake() { Instance = this; }

void GameProfiler::OnDestroy() {
    // When another profiler has taken over Instance in its Awake, destroying this one must not
    // clear it.
    if (Instance.get() == this) Instance = nullptr;
}

void GameProfiler::Start() {
    // The field holds a file name before this line and a full path after it, so running Start
    // twice would prefix the folder twice.
    LOG_FILE_PATH = Application::GetPersistentDataPath() + "/" + LOG_FILE_PATH;
    mLastInterval = engine::Time::GetRealtimeSinceStartupAsDouble();
    mFrames = 0;
}

void GameProfiler::Update() {
    ++mFrames;
    const double t = engine::Time::GetRealtimeSinceStartupAsDouble();
    if (!(t > mLastInterval + mUpdateInterval)) return;
    Sample(t);
}

// t must be later than mLastInterval, since the difference is the divisor; Update's check sees to
// that. For example, 30 frames in 0.5 seconds give 60 frames per second and about 16.67 ms.
void GameProfiler::Sample(double t) {
    mFps = static_cast<float>(mFrames / (t - mLastInterval));
    // The lower bound keeps the division finite: at a rate of 0 the result is capped at about 100
    // million ms.
    mMs = 1000.0f / std::max(mFps, 0.00001f);
    mFrames = 0;
    mLastInterval = t;
    ++mSamples;
    // A first limit of 0 or less switches off events and records alike. One sample that isn't low
    // resets both counters, so they describe the current unbroken run of low samples.
    const bool low = isStartListener && FPS_LIMIT_FIRST > 0 && mFps < static_cast<float>(FPS_LIMIT_FIRST);
    if (!low) {
        mFpsLimitFirst = 0;
        mFpsLimitSecond = 0;
        return;
    }
    bool fired = false;
    // A sample between the two limits leaves the second counter as it stands; it is reset when the
    // low run ends.
    if (mFps < static_cast<float>(FPS_LIMIT_SECOND)) {
        ++mFpsLimitSecond;
        if (FiresOn(mFpsLimitSecond, FPS_LIMIT_SECOND_TIME) && !isEnergyCons) {
            CLuaManager::getInstance()->callFunction("HandleEvent", {script::Value(eventSecond), script::Value()});
            fired = true;
        }
    }
    ++mFpsLimitFirst;
    // When both events are due on the same sample, the second one alone is sent, and the first
    // waits for its next multiple. isEnergyCons mutes the events while the counters go on.
    if (FiresOn(mFpsLimitFirst, FPS_LIMIT_FIRST_TIME) && !isEnergyCons && !fired)
        CLuaManager::getInstance()->callFunction("HandleEvent", {script::Value(eventFirst), script::Value()});
    if (isOpenRecord && RecordsOn(Application::GetPlatform())) Record();
}

void GameProfiler::Record() {
    LogEntry e;
    e.fps = mFps;
    e.text = DateTimeText() + "  " + Fixed(mFps, 2) + "/" + std::to_string(FPS_LIMIT_FIRST) + "|" + FloatText(mFps);
    mLogList.push_back(std::move(e));
    // Puts a rate in one bucket at most: with limits 30 and 15, a rate of 10 counts in mCounts[1]
    // and 20 in mCounts[0]. It uses the limits the tallies were built with, so a dropped entry
    // leaves the bucket it was counted in even if the limits have changed since.
    auto tally = [this](float fps, int64_t delta) {
        if (fps < static_cast<float>(mCountsFor[1]))
            mCounts[1] += delta;
        else if (fps < static_cast<float>(mCountsFor[0]))
            mCounts[0] += delta;
    };
    if (mCountsValid) tally(mLogList.back().fps, 1);
    // A negative maximum counts as 0, which drops the new entry as well. That is why the entry is
    // tallied before this trimming.
    const size_t cap = static_cast<size_t>(std::max(0, LOG_LIST_MAX));
    while (mLogList.size() > cap) {
        if (mCountsValid) tally(mLogList.front().fps, -1);
        mLogList.pop_front();
        ++mLogDropped;
    }
    // Skips the record after a successful write, so the file gets every second one. A failed write
    // leaves the flag false and the next record tries again.
    if (mLastLog) {
        mLastLog = false;
        return;
    }
    if (WriteRecord()) mLastLog = true;
}

bool GameProfiler::WriteRecord() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string bytes;
    if (fs::exists(LOG_FILE_PATH, ec)) {
        std::ifstream in(LOG_FILE_PATH, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // An existing file that can't be opened ends the attempt here; going on would replace the
        // old log with just the new rows.
        if (!in && !in.eof()) {
            DB::LogError("GameProfiler: cannot read " + LOG_FILE_PATH);
            return false;
        }
    } else {
        // A new file starts with the UTF-8 byte order mark, which identifies the encoding of the
        // Chinese text that follows.
        bytes =
            "\xEF\xBB\xBF"
            "Create Time =============== " +
            DateTimeText() + "\n\n";
    }
    const DeviceTexts d = ReadDevice();
    // The device block and headings are written once per component, also into a file left by an
    // earlier run. The flag is set after a successful write, so a failed first attempt repeats
    // them.
    if (!mIsInited) {
        const std::string rule(71, '=');
        bytes += "\n" + rule + "\n总内存：" + d.total + "   系统：" + d.system + "   型号：" + d.model + "   名称：" +
                 d.name + "   类型：" + d.type + "   UID：" + d.uid + "\n" + rule;
        // Pad counts a Chinese character as one, but it takes two columns in a fixed-width font.
        // Each heading is therefore narrower than its row cell by its number of such characters:
        // 当前时间 has four, so 26 here matches 30 below.
        bytes += Row({"当前时间", "FPS帧率", "CPU时间(ms)", "占用内存", "可用内存", "网络", "电量"},
                     {26, 18, 18, 16, 16, 38, 18});
    }
    bytes += Row({DateTimeText(), Fixed(mFps, 2), Fixed(mMs, 2), d.used, d.available, d.network, d.battery},
                 {30, 20, 20, 20, 20, 40, 20});
    // Whole or not at all: a kill mid-write leaves the last complete file.
    std::string error;
    if (!engine::AtomicFile::Write(LOG_FILE_PATH, std::string_view(bytes), &error)) {
        DB::LogError("GameProfiler: cannot write " + LOG_FILE_PATH + ": " + error);
        return false;
    }
    mIsInited = true;
    return true;
}

std::array<int64_t, 2> GameProfiler::RecordCounts() {
    // Walks the whole list on first use or after a limit has changed; otherwise Record has kept
    // the tallies current, and drawing them each pass stays cheap.
    if (!mCountsValid || mCountsFor[0] != FPS_LIMIT_FIRST || mCountsFor[1] != FPS_LIMIT_SECOND) {
        mCountsFor = {FPS_LIMIT_FIRST, FPS_LIMIT_SECOND};
        mCounts = {0, 0};
        for (const LogEntry& e : mLogList) {
            if (e.fps < static_cast<float>(FPS_LIMIT_SECOND))
                ++mCounts[1];
            else if (e.fps < static_cast<float>(FPS_LIMIT_FIRST))
                ++mCounts[0];
        }
        mCountsValid = true;
    }
    return mCounts;
}

void GameProfiler::OnImmediateGui() {
    if (!isOpenGUI) return;
    DrawOverlay();
    if (isOpenRecord) DrawRecordPanel();
}

void GameProfiler::DrawOverlay() {
    const float W = static_cast<float>(engine::Screen::GetWidth());
    const float H = static_cast<float>(engine::Screen::GetHeight());
    engine::GuiStyle style;
    style.textColor = mFps < static_cast<float>(FPS_LIMIT_SECOND)  ? engine::Color::red()
                      : mFps < static_cast<float>(FPS_LIMIT_FIRST) ? engine::Color::yellow()
                                                                   : engine::Color::white();
    // The size is meant for a screen 1080 high and scales with the height: 40 becomes 20 at 540.
    style.fontSize = static_cast<int>(H / 1080.0f * static_cast<float>(fontSizeFps));
    const int x = static_cast<int>(W * 0.01f);
    const int y = static_cast<int>(H * 0.85f);
    const int s = static_cast<int>(H * 0.025f);
    const std::array<int32_t, 2> players = GetPlayerCount();
    // Rounded up, so 59.2 is shown as 60. A rate that isn't finite is printed by FloatText
    // instead.
    const double fpsUp = std::ceil(static_cast<double>(mFps));
    const std::string lines[4] = {
        Fixed(mMs, 1) + "ms " + (std::isfinite(fpsUp) ? Fixed(fpsUp, 0) : FloatText(mFps)) + "FPS",
        std::to_string(engine::Screen::GetWidth()) + " " + std::to_string(engine::Screen::GetHeight()),
        "count：" + std::to_string(players[1]), "total：" + std::to_string(players[0])};
    // At a height of 1000 the four lines start at 850, 875, 900 and 925.
    for (int k = 0; k < 4; ++k) ImmediateGui::Label({float(x), float(y + k * s), 200, 20}, lines[k], &style);
}

void GameProfiler::DrawRecordPanel() {
    if (mLogList.empty()) return;
    const std::array<int64_t, 2> counts = RecordCounts();
    engine::GuiStyle plain{fontSizeLog, engine::Color::white()};
    engine::GuiStyle yellow{fontSizeLog, engine::Color::yellow()};
    engine::GuiStyle red{fontSizeLog, engine::Color::red()};
    ImmediateGui::Space(140);
    ImmediateGui::LayoutLabel("log path == " + LOG_FILE_PATH, -1, -1, &plain);
    // The returned position must be kept and passed in on the next pass, or the view would lose
    // its scrolling.
    mLogScroll = ImmediateGui::BeginScrollView(mLogScroll, "Box");
    ImmediateGui::LayoutLabel("less " + std::to_string(FPS_LIMIT_FIRST) + " fps count == " + std::to_string(counts[0]),
                              -1, -1, &yellow);
    ImmediateGui::LayoutLabel("less " + std::to_string(FPS_LIMIT_SECOND) + " fps count == " + std::to_string(counts[1]),
                              -1, -1, &red);
    if (mLogDropped > 0) ImmediateGui::LayoutLabel("dropped == " + std::to_string(mLogDropped), -1, -1, &plain);
    ImmediateGui::EndScrollView();
}
