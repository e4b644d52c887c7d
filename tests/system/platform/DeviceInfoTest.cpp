// Device information: the Android services through the bridge, the kernel's
// memory table, the own host's address, the device id and grade, and the
// four variants of PhoneInfo.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include "engine/DeviceFacts.h"
#include "engine/Screen.h"
#include "host/LocalHost.h"
#include "system/core/settings/GameData.h"
#include "system/core/util/OracleSupport.h"
#include "system/platform/PhoneInfo.h"
#include "system/platform/PhoneInfoDefault.h"
#include "system/platform/PhoneInfoWindows.h"
#include "system/platform/PlatformFixture.h"

namespace {

using platformtest::PlatformFixture;
using DeviceInfoTest = PlatformFixture;

// Runs a command and reports a non-zero status as a test failure that names the command. Trailing
// newlines and spaces are cut so the output can be compared with a plain value.
std::string Shell(const std::string& command) {
    std::string out;
    EXPECT_EQ(oracle::Capture(command, &out), 0) << command;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TEST_F(DeviceInfoTest, BatteryAndMemoryFromTheApplicationsServices) {
    struct Battery {
        int level, scale, percent;
    };
    // The percentage is level * 100 / scale with the fraction dropped, so 1 of 3 gives 33. A level
    // of 0 and a scale of 0 are both answered with -1, the latter without a division.
    for (Battery b :
         {Battery{50, 200, 25}, Battery{100, 100, 100}, Battery{1, 3, 33}, Battery{0, 100, -1}, Battery{50, 0, -1}}) {
        bridge.battery = {b.level, b.scale};
        EXPECT_EQ(AndroidUtil::GetBatteryLevel(), b.percent) << b.level << "/" << b.scale;
    }
    bridge.availableMemory = 3'500'000'000;
    // Entries hold a process name, an id and a size in kB. 3,000,000 kB is 3,072,000,000 bytes,
    // more than a signed 32-bit integer can hold, and taking the second matching entry would give
    // 1024 instead.
    bridge.processes = {{"other", 1, 10}, {bridge.packageName, 42, 3'000'000}, {bridge.packageName, 43, 1}};
    EXPECT_EQ(AndroidUtil::GetAvailableMemory(), 3'500'000'000);
    EXPECT_EQ(AndroidUtil::GetCurProgressUsedMemory(), int64_t{3'000'000} * 1024);  // the first match, in 64 bits
    bridge.processes = {{"other", 1, 10}};
    EXPECT_EQ(AndroidUtil::GetCurProgressUsedMemory(), 0);
    // Without the activity manager both memory queries fall back to 0 instead of failing.
    bridge.activityManager = false;
    EXPECT_EQ(AndroidUtil::GetAvailableMemory(), 0);
    EXPECT_EQ(AndroidUtil::GetCurProgressUsedMemory(), 0);
    bridge.versionCode = 321;
    EXPECT_EQ(AndroidUtil::GetVersionCode(), 321);
}

TEST_F(DeviceInfoTest, TotalMemoryFromTheKernelsTable) {
    // The machine's own table, read by Python.
    const std::string expected =
        Shell("python3 -c \"l=open('/proc/meminfo').readline(); print(int(l.split(':')[1].replace('kB','')) * 1024)\"");
    // Compared as text because the expected value is Python's printed output.
    EXPECT_EQ(std::to_string(AndroidUtil::GetTotalMemory()), expected);

    writable.Write("meminfo", "MemTotal:        1000 kB\nMemFree: 1 kB\n");
    bridge.memInfoPath = writable.File("meminfo");
    // 1000 kB times 1024. The new path takes effect on the next call, so the total read before is
    // not kept.
    EXPECT_EQ(AndroidUtil::GetTotalMemory(), 1024000);
    // The damaged tables lack the colon, the number and any line at all. The log is cleared for
    // each, so the count of 1 means one error per failed read.
    for (const char* damaged : {"MemTotal 1000 kB\n", "MemTotal: lots kB\n", ""}) {
        writable.Write("meminfo", damaged);
        log.Clear();
        EXPECT_EQ(AndroidUtil::GetTotalMemory(), 0) << damaged;
        EXPECT_EQ(log.Count(engine::LogType::Error, "AndroidUtil.GetTotalMemory"), 1);
    }
    // A file that cannot be opened gives 0 like a damaged one, with no exception.
    bridge.memInfoPath = writable.File("missing");
    EXPECT_EQ(AndroidUtil::GetTotalMemory(), 0);
}

TEST_F(DeviceInfoTest, AddressOfTheOwnHostName) {
    EXPECT_EQ(host::LocalHost::HostName(), Shell("hostname"));
    // The resolver's IPv4 answers for the name, in order, each once.
    std::string last;
    // awk overwrites a only when an address is seen for the first time, so answers A, B, A print
    // B: the last distinct address, which is the one GetAddressIP has to return.
    oracle::Capture("getent ahostsv4 \"$(hostname)\" | awk '!seen[$1]++ {a=$1} END {print a}'", &last);
    while (!last.empty() && last.back() == '\n') last.pop_back();
    if (last.empty()) {
        // A machine whose name does not resolve: the resolver's failure, or no address.
        try {
            // An empty address and a std::runtime_error are both accepted here, since the outcome
            // depends on the machine's resolver.
            EXPECT_EQ(PhoneInfo::Instance()->GetAddressIP(), "");
        } catch (const std::runtime_error&) {}
    } else {
        EXPECT_EQ(PhoneInfo::Instance()->GetAddressIP(), last);
        EXPECT_EQ(PhoneInfoDefault().GetAddressIP(), last);
    }
    // The .invalid top-level domain is reserved and does not resolve, so this failure does not
    // depend on the network.
    EXPECT_THROW(host::LocalHost::ResolveIPv4("no-such-host.invalid"), std::runtime_error);
}

TEST_F(DeviceInfoTest, ToastShowsOnAnotherThread) {
    AndroidUtil::ToastText("保存成功");
    const auto toasts = bridge.Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "保存成功");
    // The bridge records the thread that showed the toast, which must differ from the calling one.
    EXPECT_NE(toasts[0].thread, std::this_thread::get_id());
}

TEST_F(DeviceInfoTest, GradesAtTheThresholds) {
    struct Grade {
        int memory, graphics;
        AndroidUtil::PhoneGrade grade;
        const char* word;
    };
    using G = AndroidUtil::PhoneGrade;
    // The rows sit on both sides of each limit. Top needs 6144 of memory and 2048 of graphics
    // together, whereas Center is reached with either 4096 of memory or 1024 of graphics, so only
    // falling below both, as 4095 with 1023 does, gives Low.
    for (Grade g : {Grade{6144, 2048, G::Top, "高端机"}, Grade{6144, 2047, G::Center, "中端机"},
                    Grade{6143, 4096, G::Center, "中端机"}, Grade{4096, 512, G::Center, "中端机"},
                    Grade{4095, 1024, G::Center, "中端机"}, Grade{4095, 1023, G::Low, "低端机"}}) {
        // The grade is held after the first call, so without this reset each later row would get
        // the first row's answer.
        AndroidUtil::ResetForTests();
        log.Clear();
        engine::DeviceFacts::SetSystemMemorySize(g.memory);
        engine::DeviceFacts::SetGraphicsMemorySize(g.graphics);
        EXPECT_EQ(AndroidUtil::GetPhoneGrade(), g.grade) << g.memory << "/" << g.graphics;
        EXPECT_EQ(log.Count(g.word), 1);
        // Worked out once.
        engine::DeviceFacts::SetSystemMemorySize(8192);
        // 8192 for both would grade as Top, so an unchanged answer for the lower rows shows that
        // the held grade is used.
        engine::DeviceFacts::SetGraphicsMemorySize(8192);
        EXPECT_EQ(AndroidUtil::GetPhoneGrade(), g.grade);
    }
}

TEST_F(DeviceInfoTest, GeneratedDeviceIdIsKeptOutsideTheEditor) {
    const std::regex hex32("[0-9a-f]{32}");
    engine::DeviceFacts::SetDeviceUniqueIdentifier("");
    const std::string id = PhoneInfo::Instance()->GetDeviceID();
    EXPECT_TRUE(std::regex_match(id, hex32)) << id;
    EXPECT_EQ(GameData::getInstance()->GetLocalValue(PhoneInfo::key_local_device_id), id);
    // Asking again returns the stored id instead of making a second one.
    EXPECT_EQ(PhoneInfo::GenDeviceID(), id);
    // Kept in the local settings file for later runs.
    std::ifstream file(writable.File("data_game.txt"));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(id), std::string::npos) << text;
    engine::DeviceFacts::SetDeviceUniqueIdentifier("engine-id");
    // An identifier from the engine takes precedence over the stored one.
    EXPECT_EQ(PhoneInfo::Instance()->GetDeviceID(), "engine-id");

    // The editor part has to start without the id stored above, or the last check of this test
    // would find it.
    Fresh();
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    // A set drops duplicates, so a size of 3 proves three different ids.
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        const std::string made = PhoneInfoWindows().GetDeviceID();
        EXPECT_TRUE(std::regex_match(made, hex32)) << made;
        ids.insert(made);
    }
    EXPECT_EQ(ids.size(), 3u);  // a new one each time, none kept
    EXPECT_FALSE(GameData::getInstance()->GetLocalValue(PhoneInfo::key_local_device_id).has_value());
}

TEST_F(DeviceInfoTest, VariantsAnswerAndLog) {
    engine::DeviceFacts::SetDeviceModel("Pixel 9");
    engine::DeviceFacts::SetOperatingSystem("Android OS 15");
    engine::Screen::SetResolution(1920, 1080, true);
    PhoneInfo& android = *PhoneInfo::Instance();
    EXPECT_EQ(android.GetModel(), "Pixel 9");
    EXPECT_EQ(android.GetOS(), "Android OS 15");
    EXPECT_EQ(android.GetResolution(), "1920*1080");
    // These answers have to be taken before SetPhoneInfo is called below, because it replaces the
    // values they are read from.
    EXPECT_EQ(android.GetTotalMemory(), "0");  // before any phone information
    EXPECT_EQ(android.GetUuid(), "");
    EXPECT_EQ(android.GetProvidersName(), "");
    EXPECT_EQ(android.GetWifiLevel(), 0);
    struct Net {
        engine::NetworkReachability reach;
        const char* word;
    };
    for (Net n : {Net{engine::NetworkReachability::ReachableViaLocalAreaNetwork, "WIFI"},
                  Net{engine::NetworkReachability::ReachableViaCarrierDataNetwork, "4G"},
                  Net{engine::NetworkReachability::NotReachable, ""}}) {
        engine::Application::SetInternetReachability(n.reach);
        EXPECT_EQ(android.GetNetworkType(), n.word);
    }
    // The text is split at '~': the fourth part is the available memory and the fifth becomes the
    // uuid.
    SDKInfo::SetPhoneInfo("m~s~mac~77~imei-9");
    EXPECT_EQ(android.GetAvailMemory(), "77");
    EXPECT_EQ(android.GetUuid(), "imei-9");
    EXPECT_EQ(log.Count(engine::LogType::Warning, "PhoneInfoAndroid.GetModel() -------- Pixel 9"), 1);
    // GetUuid has been called twice by now, but the first answer had no "imei-9" in it, so this
    // line is counted once.
    EXPECT_EQ(log.Count(engine::LogType::Warning, "PhoneInfoAndroid.GetUuid() -------- imei-9"), 1);

    // This variant ignores the device facts set above: the model and resolution stay empty, and
    // the wifi level is a fixed 1 where the Android variant gave 0.
    PhoneInfoDefault other;
    EXPECT_EQ(other.GetModel(), "");
    EXPECT_EQ(other.GetWifiLevel(), 1);
    EXPECT_EQ(other.GetResolution(), "");
    EXPECT_EQ(other.GetUuid(), "");
    EXPECT_EQ(log.Count(engine::LogType::Warning, "PhoneInfoDefault.GetWifiLevel() -------- 1"), 1);
    EXPECT_EQ(log.Count("GetAddressIP"), 0);
}

}  // namespace
