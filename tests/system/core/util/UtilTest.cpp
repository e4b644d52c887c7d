/*
 * Checks a wide set of helpers: answer decoding, Base64, text and JSON access, MD5, bit
 * operations, time, archives, folders and scene trees. Where an independent tool exists, such as
 * md5sum or a Python script, its output is the expected value; elsewhere the cases are worked by
 * hand. Files live in the fixture's writable folder, the platform's replies come from the services
 * member, and time comes from a replaceable clock. Tests that change the clock or the time zone
 * touch state shared by the process, so it has to be put back.
 */
#include "system/core/util/Util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "OracleSupport.h"
#include "engine/Application.h"
#include "engine/LayerNames.h"
#include "support/CoreTestServices.h"
#include "support/SystemState.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/util/StringMD5.h"
#include "system/core/util/UtilTime.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

class UtilTest : public support::SystemHarness {
protected:
    void TearDown() override {
        // The clock is shared by the process, and the functions installed by the tests may refer
        // to their local variables. It has to go before another test asks for the time.
        UtilTime::SetClock(nullptr);
        support::EngineHarness::TearDown();
    }

    std::string Md5sum(const std::string& path) {
        std::string out;
        EXPECT_EQ(oracle::Capture("md5sum '" + path + "'", &out), 0);
        // md5sum prints 32 hex digits followed by the file name, so the rest is cut off.
        return out.substr(0, 32);
    }

    // Builds an archive with Python's zipfile (see archive_oracle.py).
    std::string MakeArchive(const std::string& name, const nlohmann::json& entries) {
        // The entries travel in a JSON file and not on the command line, so names with backslashes
        // or other special characters need no shell quoting.
        const std::string spec = writable.Write(name + ".json", entries.dump());
        const std::string archive = writable.File(name);
        std::string out;
        EXPECT_EQ(oracle::Capture(
                      "python3 '" + oracle::ScriptPath("archive_oracle.py") + "' make '" + archive + "' '" + spec + "'",
                      &out),
                  0);
        return archive;
    }

    // Python lists the archive, so PackFiles is judged by a separate reader and not just by the
    // matching UnpackFiles.
    nlohmann::json ListArchive(const std::string& archive) {
        std::string out;
        EXPECT_EQ(
            oracle::Capture("python3 '" + oracle::ScriptPath("archive_oracle.py") + "' list '" + archive + "'", &out),
            0);
        return nlohmann::json::parse(out);
    }
    support::CoreTestServices services;
};

std::string Hex(std::string_view bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // unsigned char matters here: a byte such as 0xE4 would be negative where char is signed and
    // would index before the digits. As unsigned it splits into 14 and 4, giving "e4".
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- encoded answers and Base64

TEST_F(UtilTest, DecodesTheEncodedServerAnswer) {
    const auto worked = Util::Decode("3YWJleUp5WlhNaU9qRXdmUXx8Mg||xyz");
    ASSERT_TRUE(worked);
    EXPECT_EQ(*worked, nlohmann::json({{"res", 10}}));

    // Answers encoded by Python's base64 with every filler length and
    // payloads that need one, two or no padding characters.
    std::vector<std::string> cases;
    std::vector<nlohmann::json> objects;
    const std::vector<nlohmann::json> payloads = {
        {{"res", 1}},
        {{"res", 0}, {"url", "http://h/a?b=1&c=2"}},
        {{"msg", "资源热更中"}, {"list", {1, 2.5, true, nullptr}}, {"nested", {{"k", "v"}}}},
    };
    // The first count climbs from 0 to 9 while the second falls from 9 to 0, so both take each
    // value once. Payloads rotate: n = 4 uses counts 4 and 5 with payload 1.
    for (int n = 0; n <= 9; ++n) {
        const nlohmann::json& obj = payloads[static_cast<size_t>(n) % payloads.size()];
        cases.push_back(std::to_string(n) + " " + std::to_string(9 - n) + " q" + std::to_string(n) + " " + obj.dump());
        objects.push_back(obj);
    }
    const auto encoded = oracle::Ask("answer_oracle.py", cases);
    ASSERT_EQ(encoded.size(), cases.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        const auto decoded = Util::Decode(encoded[i]);
        // Must stop the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(decoded) << encoded[i];
        EXPECT_EQ(*decoded, objects[i]);
    }
}

TEST_F(UtilTest, DecodeRefusesWhatItCannotRead) {
    EXPECT_FALSE(Util::Decode(""));
    EXPECT_FALSE(Util::Decode(std::nullopt));
    EXPECT_EQ(log.Count(engine::LogType::Error, "text is null !"), 2);

    // Both payloads are properly encoded JSON, so the refusal can come only from the check that
    // the result is an object. This kind of refusal returns nothing, whereas the malformed texts
    // further down throw.
    const auto encoded = oracle::Ask("answer_oracle.py", {"1 1 z []", "2 0 z [1,2]"});
    EXPECT_FALSE(Util::Decode(encoded[0]));  // an array is no dictionary
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Decode text is null : []"));
    EXPECT_FALSE(Util::Decode(encoded[1]));

    // The leading digit tells how many filler characters follow. Here it asks for 9 and only three
    // are left.
    EXPECT_THROW(Util::Decode("9abc"), std::out_of_range);                           // filler longer than the text
    EXPECT_THROW(Util::Decode("0$$$$"), std::invalid_argument);                      // not Base64
    EXPECT_THROW(Util::Decode("0" + Util::ZZBase64_Encode("1{]")), std::exception);  // not JSON
    const size_t before = log.Lines().size();
    // A non-digit count is read leniently: logged, taken as 0.
    EXPECT_THROW(Util::Decode("x$$$$"), std::invalid_argument);
    // The exception is the one "0$$$$" raises above, so the extra log line is what shows that the
    // bad count was noticed.
    EXPECT_GT(log.Lines().size(), before);
}

TEST_F(UtilTest, Base64AgreesWithPython) {
    std::mt19937 rng(5);
    // Lengths 0 to 6 pass through the padding forms: "f" needs two padding characters, "fo" one
    // and "foo" none.
    std::vector<std::string> inputs = {"", "f", "fo", "foo", "foob", "fooba", "foobar", "中文"};
    for (int i = 0; i < 20; ++i) {
        std::string s(rng() % 40, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        inputs.push_back(s);
    }
    std::vector<std::string> cases;
    // Sent as hex because random bytes can include zeros and line ends, which a text case cannot
    // carry reliably.
    for (const auto& s : inputs) cases.push_back("b64 " + Hex(s));
    const auto expected = oracle::Ask("answer_oracle.py", cases);
    ASSERT_EQ(expected.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(Util::ZZBase64_Encode(inputs[i]), expected[i]);
        EXPECT_EQ(Util::ZZBase64_Decode(expected[i]), inputs[i]);
    }
    EXPECT_EQ(Util::ZZBase64_Decode("Zm9v\r\nYmFy"), "foobar");  // line breaks are ignored
    // In turn: a length that is no multiple of four, a surplus padding sign, padding inside a
    // group, a character outside the alphabet, and padding with no data.
    for (const char* bad : {"Zm9", "Zm9v=", "Zm=v", "Zm9v!A==", "===="}) {
        EXPECT_THROW(Util::ZZBase64_Decode(bad), std::invalid_argument) << bad;
    }
}

// ---------------------------------------------------------------- texts

TEST_F(UtilTest, TextHelpers) {
    EXPECT_EQ(Util::EscapeCharacter("x+y z#1%"), "x%2By%20z%231%25");
    // The percent sign is escaped as well, so text that is already escaped gets escaped a second
    // time.
    EXPECT_EQ(Util::EscapeCharacter("%2B"), "%252B");

    EXPECT_EQ(Util::Ckeditor("a<b>c<i class=\"x\">d</i>"), "acd");
    EXPECT_EQ(Util::Ckeditor("a<b\nc>d"), "a<b\nc>d");   // a tag does not cross lines
    // The match starts at the first "<" and ends at the first ">", so "< 2 and <x>" goes as one
    // piece and leaves "1 " and "3".
    EXPECT_EQ(Util::Ckeditor("1 < 2 and <x>3"), "1 3");  // shortest run from "<" to ">"
    EXPECT_EQ(Util::Ckeditor("<unclosed"), "<unclosed");

    // The digits are read in pairs as red, green, blue and alpha, each divided by 255: 80 is 128
    // and 40 is 64.
    const engine::Color c = Util::HexToColor("FF800040");
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 64 / 255.0f);
    EXPECT_FLOAT_EQ(Util::HexToColor("00ff00ff").g, 1.0f);
    // Alpha is not optional, so six digits are refused. "#FF80004" does have eight characters and
    // fails on the "#" instead.
    EXPECT_THROW(Util::HexToColor("FF8000"), std::invalid_argument);
    EXPECT_THROW(Util::HexToColor("FF8000ZZ"), std::invalid_argument);
    EXPECT_THROW(Util::HexToColor("#FF80004"), std::invalid_argument);

    struct Case {
        const char* in;
        const char* out;
    };
    // Hex and octal escapes name code points, not bytes, so \xe9 becomes the two UTF-8 bytes of
    // U+00E9. A surrogate pair is joined into one character of four bytes. \c takes a letter of
    // either case and gives its place in the alphabet, so \cz is 26, or 0x1a.
    const Case unescapes[] = {
        {"\\u4e2d\\u6587", "中文"},
        {"a\\x41\\x42", "aAB"},
        {"\\n\\t\\r\\a\\f\\v\\e\\b", "\n\t\r\a\f\v\x1b\b"},
        {"\\.\\*\\\\\\[\\ ", ".*\\[ "},
        {"\\101\\x42", "AB"},
        {"\\cA\\cz", "\x01\x1a"},
        {"\\uD83D\\uDE00!", "\xF0\x9F\x98\x80!"},
        {"\\xe9", "\xC3\xA9"},
        {"plain", "plain"},
    };
    for (const Case& u : unescapes) EXPECT_EQ(Util::UnicodeToUtf8(u.in), u.out) << u.in;
    // Kept out of the table because the result contains a zero byte, which would end a C string.
    // The explicit length of 2 keeps it.
    EXPECT_EQ(Util::UnicodeToUtf8("\\101\\0"), std::string("A\0", 2));
    // Covers unknown letters, too few or wrong hex digits, a backslash at the end, and 8, which is
    // not an octal digit.
    for (const char* bad : {"\\q", "\\u12", "\\xZ1", "end\\", "\\8", "\\_"}) {
        EXPECT_THROW(Util::UnicodeToUtf8(bad), std::invalid_argument) << bad;
    }
}

TEST_F(UtilTest, JsonValueLookup) {
    // The value of "big" is 2^53 + 1, which a double cannot hold; reading it through floating
    // point would return a number ending in 992.
    const std::string doc =
        R"({"a":5,"s":"text","t":true,"f":false,"n":null,"big":9007199254740993,"x":1.5,"o":{"k":1}})";
    struct Case {
        const char* key;
        std::string want;
    };
    // A null value is treated like a missing key: both return the whole input. Booleans come back
    // capitalised, and an object comes back as compact JSON.
    const Case cases[] = {
        {"a", "5"},   {"s", "text"},       {"t", "True"},    {"f", "False"}, {"n", doc}, {"big", "9007199254740993"},
        {"x", "1.5"}, {"o", R"({"k":1})"}, {"missing", doc},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::GetStrJsonValue(doc, c.key), c.want) << c.key;
    EXPECT_EQ(Util::GetStrJsonValue("not json", "a"), "not json");
    EXPECT_EQ(Util::GetStrJsonValue("[1,2]", "a"), "[1,2]");
    // An answer nested too deep is no document: it comes back as it is.
    const std::string deep = "{\"a\": " + std::string(50000, '[') + std::string(50000, ']') + "}";
    EXPECT_EQ(Util::GetStrJsonValue(deep, "a"), deep);
    // The lookups that failed above stayed silent, which is the behaviour before the flag below is
    // set.
    EXPECT_EQ(log.Count("GetStrJsonValue error : "), 0);

    GameData::getInstance();  // the settings tell the helpers how to read the build type
    // With this flag the results stay the same but each failed lookup logs a line, so the two
    // calls below account for the count of 2.
    GlobalPath::m_external_test = true;
    EXPECT_EQ(Util::GetStrJsonValue("not json", "a"), "not json");
    EXPECT_EQ(Util::GetStrJsonValue(doc, "missing"), doc);
    EXPECT_EQ(log.Count(engine::LogType::Log, "GetStrJsonValue error : "), 2);
}

TEST_F(UtilTest, Md5MatchesMd5sum) {
    // Each text is hashed from memory and from a file, and both must equal what md5sum says about
    // that file.
    for (const std::string& text :
         {std::string(), std::string("abc"), std::string("中文 text\n"), std::string(100000, 'z')}) {
        const std::string file = writable.Write("t.txt", text);
        const std::string want = Md5sum(file);
        EXPECT_EQ(Util::GetMD5HashCode(text), want);
        EXPECT_EQ(StringMD5::strToMD5(text), want);
        EXPECT_EQ(Util::ComputeMD5(file), want);
    }
    EXPECT_EQ(Util::ComputeMD5(writable.File("missing.bin")), "");
    EXPECT_THROW(Util::ComputeMD5(writable.Path()), std::runtime_error);  // a folder cannot be read
}

// ---------------------------------------------------------------- bits and numbers

TEST_F(UtilTest, BitOperations) {
    // Positions count from the most significant bit: 0 is the sign bit and 63 is worth 1. In 6,
    // binary 110, position 62 is therefore set.
    EXPECT_EQ(Util::GetbitValue("1", 63), 1);
    EXPECT_EQ(Util::GetbitValue("1", 0), 0);
    EXPECT_EQ(Util::GetbitValue("-1", 0), 1);
    EXPECT_EQ(Util::GetbitValue("-9223372036854775808", 0), 1);
    EXPECT_EQ(Util::GetbitValue("-9223372036854775808", 1), 0);
    EXPECT_EQ(Util::GetbitValue(" 6 ", 62), 1);
    // A position outside 0 to 63, unreadable text and a number above INT64_MAX all give 0 and do
    // not throw.
    EXPECT_EQ(Util::GetbitValue("1", 64), 0);
    EXPECT_EQ(Util::GetbitValue("1", -1), 0);
    EXPECT_EQ(Util::GetbitValue("x", 63), 0);
    EXPECT_EQ(Util::GetbitValue("9223372036854775808", 0), 0);

    EXPECT_EQ(Util::RShift(-8, 1), -4);
    // Only the low five bits of the count are used, so 33 shifts by 1. Shifting an int by 32 or
    // more is undefined in C++, so the masking is needed.
    EXPECT_EQ(Util::RShift(-8, 33), -4);
    EXPECT_EQ(Util::LShift(1, 33), 2);
    EXPECT_EQ(Util::LShift(1, 31), INT32_MIN);
    // The shift copies the sign bit: 63 steps leave nothing but ones, which is -1.
    EXPECT_EQ(Util::High64(INT64_MIN, 63), -1);
    EXPECT_EQ(Util::High64(1LL << 40, 72), 1LL << 32);  // 72 & 63 is 8
    EXPECT_EQ(Util::Band(0x0F0F0F0F0F0F0F0FLL, -1), 0x0F0F0F0F0F0F0F0FLL);

    // The mask is a decimal text, and 255 keeps the low byte of 0x12345, which is 0x45.
    EXPECT_EQ(Util::AndOperation(0x12345, "255"), 0x45);
    EXPECT_EQ(Util::AndOperation(-1, "-2"), -2);  // sign-extended
    // The mask must fit a signed 16-bit number. -32768 widens to 0xFFFF8000, which leaves
    // 0x7FFF8000 here, while 32768 below is one too large.
    EXPECT_EQ(Util::AndOperation(0x7FFFFFFF, "-32768"), 0x7FFF8000);
    EXPECT_THROW(Util::AndOperation(1, "32768"), std::invalid_argument);
    EXPECT_THROW(Util::AndOperation(1, "0x10"), std::invalid_argument);

    EXPECT_EQ(Util::GetDaysSpan(0, 86399), 0);
    // A day and one second back counts as -1, because the division cuts toward zero; rounding down
    // would give -2.
    EXPECT_EQ(Util::GetDaysSpan(0, -86401), -1);
    // The LL suffix keeps the product, 2592000000, from overflowing a 32-bit int.
    EXPECT_EQ(Util::GetDaysSpan(0, 86400LL * 30000), 30000);  // beyond 2038
}

TEST_F(UtilTest, AvailableMemoryIsAskedOnAndroidOnly) {
    // One byte short of 513 MB. The amount is cut down to whole megabytes, so 512 is enough and
    // 513 is not.
    services.availableMemory = int64_t{512} * 1048576 + 1048575;
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_TRUE(Util::IsHasEnoughAvailMemory(512));
    EXPECT_FALSE(Util::IsHasEnoughAvailMemory(513));
    EXPECT_EQ(log.Count(engine::LogType::Log, "GetAvailMemory: 512MB"), 2);
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    // Other platforms answer yes without asking, even for a huge demand, and so the count of log
    // lines stays at 2.
    EXPECT_TRUE(Util::IsHasEnoughAvailMemory(1 << 30));
    EXPECT_EQ(log.Count("GetAvailMemory"), 2);
}

// ---------------------------------------------------------------- time

TEST_F(UtilTest, StampsRoundHalfToEvenAndPass2038) {
    using namespace std::chrono;
    struct Case {
        int64_t ns;
        int64_t ms, s;
    };
    // Seconds have to be rounded from the full time and not from the milliseconds. 2'500'000'001
    // ns shows the difference: it is 3 s, yet its 2500 ms would round to 2.
    const Case cases[] = {
        {1'500'000'000, 1500, 2},                            // 1.5 s: to the even 2
        {2'500'000'000, 2500, 2},                            // 2.5 s: to the even 2
        {2'500'000'001, 2500, 3}, {1'234'500'000, 1234, 1},  // 1234.5 ms: to the even 1234
        {1'235'500'000, 1236, 1}, {4'102'444'800'000'000'000, 4'102'444'800'000, 4'102'444'800},  // 2100-01-01
    };
    for (const Case& c : cases) {
        // The clock function holds a reference to c, which is valid because each round installs a
        // new one before asking for the time.
        UtilTime::SetClock(
            [&] { return system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(c.ns))); });
        EXPECT_EQ(Util::getMs(), c.ms) << c.ns;
        EXPECT_EQ(Util::getS(), c.s) << c.ns;
    }
}

TEST_F(UtilTest, RemainingTimeToMidnight) {
    // In this POSIX notation the sign is reversed, so CST-8 lies eight hours ahead of UTC. The C
    // library takes up the change when tzset is called.
    setenv("TZ", "CST-8", 1);
    tzset();
    struct Case {
        int64_t localSeconds;  // seconds into a local day
        const char* text;
    };
    // Exactly at midnight a full day remains, so the text says 24 hours, not 0. At 12:59:59 there
    // are 11 hours and 1 second left. Numbers are not padded.
    const Case cases[] = {
        {23 * 3600, "1时0分0秒"}, {0, "24时0分0秒"}, {12 * 3600 + 59 * 60 + 59, "11时0分1秒"}, {86399, "0时0分1秒"}};
    const int64_t day = 19000LL * 86400;  // a local midnight in CST-8 is 16:00 UTC the day before
    for (const Case& c : cases) {
        const int64_t utc = day + c.localSeconds - 8 * 3600;
        UtilTime::SetClock([=] { return std::chrono::system_clock::time_point(std::chrono::seconds(utc)); });
        EXPECT_EQ(Util::GetRemianTimeStr(), c.text);
    }
    // Seconds texts become local date-times with the offset of that moment.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    EXPECT_EQ(Util::ConvertStringToDateTime("1720000000").ToString(), "2024-07-03 05:46:40");  // summer: UTC-4
    EXPECT_EQ(Util::ConvertStringToDateTime("1700000000").ToString(), "2023-11-14 17:13:20");  // winter: UTC-5
    EXPECT_THROW(Util::ConvertStringToDateTime("soon"), std::invalid_argument);
    // The zone belongs to the whole process, so it is cleared again for the tests that follow.
    unsetenv("TZ");
    tzset();
}

// ---------------------------------------------------------------- archives and folders

TEST_F(UtilTest, UnpackFilesCountsFilesAndCreatesFolders) {
    EXPECT_FALSE(Util::UnpackFiles(writable.File("missing.zip"), writable.File("out/")));
    std::vector<int64_t> calls;
    const EVENT_ELEMENT record = [&](const script::Value& v) { calls.push_back(v.AsInteger()); };
    EXPECT_FALSE(Util::UnpackFiles(writable.File("missing.zip"), writable.File("out/"), 0, record));
    // A missing archive still reports progress once, with the start value plus one.
    EXPECT_EQ(calls, std::vector<int64_t>{1});

    // No folder entries: the folders of the files are created here.
    const std::string archive = MakeArchive("three.zip", nlohmann::json::array({
                                                             {{"name", "a.txt"}, {"data", "A"}},
                                                             {{"name", "d/"}, {"dir", true}},
                                                             {{"name", "d/e/b.txt"}, {"data", "B"}},
                                                             {{"name", "c.txt"}, {"data", "C"}},
                                                         }));
    // The archive has four entries, but the folder entry "d/" does not count as a file.
    EXPECT_EQ(Util::GetZipFilenum(archive), 3);
    // A reference, so the check after unpacking reads the current counter and not an old copy.
    int& skips = services.skipICloudCount;
    calls.clear();
    EXPECT_TRUE(Util::UnpackFiles(archive, writable.File("out/"), 0, record));
    EXPECT_EQ(calls, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(writable.Read("out/d/e/b.txt"), "B");
    EXPECT_EQ(writable.Read("out/c.txt"), "C");
    EXPECT_EQ(skips, 2);  // once per entry with a folder part

    calls.clear();
    EXPECT_TRUE(Util::UnpackFiles(archive, writable.File("again"), 5, record));  // no closing "/": still inside
    // Counting continues from the start value 5 over the three files. In this run the final 8 is
    // reported twice, which the run above does not do.
    EXPECT_EQ(calls, (std::vector<int64_t>{6, 7, 8, 8}));
    EXPECT_EQ(writable.Read("again/a.txt"), "A");
    // This name would appear if the folder and the entry name were joined without a separator.
    EXPECT_FALSE(writable.Exists("againa.txt"));
}

TEST_F(UtilTest, UnpackFilesSkipsEntriesThatLeaveTheFolder) {
    fs::create_directories(writable.File("outside"));
    const std::string archive =
        MakeArchive("hostile.zip", nlohmann::json::array({
                                       {{"name", "../outside/a.txt"}, {"data", "x"}},
                                       {{"name", "/abs/b.txt"}, {"data", "inside"}},
                                       {{"name", "sub\\..\\..\\c.txt"}, {"data", "x"}},
                                       {{"name", "lnk"}, {"data", writable.File("outside")}, {"link", true}},
                                       {{"name", "lnk/d.txt"}, {"data", "x"}},
                                       {{"name", "ok.txt"}, {"data", "ok"}},
                                   }));
    std::vector<int64_t> calls;
    EXPECT_TRUE(Util::UnpackFiles(archive, writable.File("out/"), 0,
                                  [&](const script::Value& v) { calls.push_back(v.AsInteger()); }));
    // Stays empty only if neither the ".." entry nor the one that goes through the link was
    // written here.
    EXPECT_TRUE(fs::is_empty(writable.File("outside")));
    // A leading slash is dropped, so an absolute name lands inside the target folder.
    EXPECT_EQ(writable.Read("out/abs/b.txt"), "inside");
    EXPECT_EQ(writable.Read("out/ok.txt"), "ok");
    EXPECT_FALSE(fs::is_symlink(writable.File("out/lnk")));
    // The skipped entries are the two that climb out with "..", one of them written with
    // backslashes, and the symbolic link. Since the link is never created, lnk/d.txt finds no link
    // to follow.
    EXPECT_EQ(log.Count(engine::LogType::Warning, "UnpackFiles skips an entry"), 3);
    EXPECT_EQ(calls.back(), 3);  // b.txt, lnk/d.txt (a plain folder here) and ok.txt
}

TEST_F(UtilTest, DamagedArchivesReachTheCaller) {
    // The text starts with the zip signature but holds no archive structure, so the failure arises
    // while reading and not from a missing file.
    const std::string bad = writable.Write("bad.zip", "PK\x03\x04 this is no archive");
    EXPECT_THROW(Util::GetZipFilenum(bad), std::runtime_error);
    EXPECT_EQ(log.Count(engine::LogType::Error, "GetZipFilenum exception:"), 1);
    EXPECT_THROW(Util::UnpackFiles(bad, writable.File("o/")), std::runtime_error);
    EXPECT_EQ(log.Count(engine::LogType::Error, "UnpackFiles exception:"), 1);
    // A missing archive simply has no files, whereas a damaged one is logged and then thrown on to
    // the caller.
    EXPECT_EQ(Util::GetZipFilenum(writable.File("none.zip")), 0);
}

TEST_F(UtilTest, UnpackFilesRefusesAnArchiveThatInflatesOverTheLimitsAndWritesNothing) {
    // 20 MB of zeros behind a small file: a thousandfold, over the ratio.
    const std::string bomb = MakeArchive("bomb.zip", nlohmann::json::array({
                                                         {{"name", "a.txt"}, {"data", "A"}},
                                                         {{"name", "d/z.bin"}, {"zeros", 20 << 20}},
                                                     }));
    std::vector<int64_t> calls;
    EXPECT_THROW(Util::UnpackFiles(bomb, writable.File("out/"), 0,
                                   [&](const script::Value& v) { calls.push_back(v.AsInteger()); }),
                 std::runtime_error);
    // The small a.txt comes first and is harmless, yet it is not written either. The limits must
    // therefore be checked over the entries before the first one is extracted.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(writable.Exists("out"));
    EXPECT_EQ(log.Count(engine::LogType::Error, "UnpackFiles exception:entry d/z.bin"), 1);
}

TEST_F(UtilTest, PackFilesKeepsEmptyFoldersAndRelativeNames) {
    writable.Write("src/a.txt", "A");
    writable.Write("src/sub/b.txt", "B");
    fs::create_directories(writable.File("src/empty"));
    const std::string archive = writable.File("packed.zip");
    Util::PackFiles(archive, writable.File("src"));
    // Names are relative to the packed folder and do not include "src". The empty folder needs an
    // entry of its own, or it would be lost on unpacking.
    EXPECT_EQ(ListArchive(archive), nlohmann::json({"a.txt", "empty/", "sub/", "sub/b.txt"}));
    EXPECT_TRUE(Util::UnpackFiles(archive, writable.File("back/")));
    EXPECT_EQ(writable.Read("back/sub/b.txt"), "B");
    EXPECT_TRUE(fs::is_directory(writable.File("back/empty")));

    fs::create_directories(writable.File("nothing"));
    Util::PackFiles(writable.File("empty.zip"), writable.File("nothing"));
    // A folder without content still gives a readable archive with no entries.
    EXPECT_EQ(ListArchive(writable.File("empty.zip")), nlohmann::json::array());
    EXPECT_THROW(Util::PackFiles(writable.File("x.zip"), writable.File("no-such-folder")), std::runtime_error);
}

TEST_F(UtilTest, DeleteDirectoryStaysInsideAndRefusesTheRoot) {
    writable.Write("keep/precious.txt", "keep");
    writable.Write("victim/a.txt", "a");
    writable.Write("victim/sub/deeper/b.txt", "b");
    // A read-only file must not stop the deletion.
    fs::permissions(writable.File("victim/a.txt"), fs::perms::owner_read);
    // Both links lead out of the folder. Deletion has to remove the links themselves and leave
    // alone what they point to.
    fs::create_directory_symlink(writable.File("keep"), writable.File("victim/sub/linkdir"));
    fs::create_symlink(writable.File("keep/precious.txt"), writable.File("victim/linkfile"));

    // With false the contents go and the folder itself stays; the default further down removes the
    // folder too.
    Util::DeleteDirectory(writable.File("victim"), false);
    EXPECT_TRUE(fs::is_directory(writable.File("victim")));
    EXPECT_TRUE(fs::is_empty(writable.File("victim")));
    EXPECT_EQ(writable.Read("keep/precious.txt"), "keep");

    Util::DeleteDirectory(writable.File("victim"));
    EXPECT_FALSE(fs::exists(writable.File("victim")));

    fs::create_directory_symlink(writable.File("keep"), writable.File("alias"));
    // A link given as the folder itself is refused, so the contents of "keep" are not deleted
    // through it.
    EXPECT_THROW(Util::DeleteDirectory(writable.File("alias")), std::runtime_error);
    EXPECT_EQ(writable.Read("keep/precious.txt"), "keep");
    EXPECT_THROW(Util::DeleteDirectory(""), std::invalid_argument);
    EXPECT_THROW(Util::DeleteDirectory(writable.File("missing")), std::runtime_error);
}

// The root refusal is asked in a child process shut inside a scratch folder,
// so a broken guard can only empty that folder, never the machine's root.
TEST_F(UtilTest, DeleteDirectoryRefusesTheRootInsideAJail) {
    writable.Write("jail/tmp/canary.txt", "still here");
    const std::string jail = writable.File("jail");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 77 tells the parent that no jail could be set up. chdir moves the working
        // directory inside it, since chroot alone leaves it outside.
        if (chroot(jail.c_str()) != 0 || chdir("/") != 0) _exit(77);
        int refused = 0;
        // The second form resolves to the root only after ".." is worked out. It needs a tmp
        // folder in the jail, which the canary file has created.
        for (const char* root : {"/", "/tmp/../"}) {
            try {
                Util::DeleteDirectory(root);
            } catch (const std::invalid_argument&) {
                ++refused;
            } catch (...) {}
        }
        // The child reports through its exit code, because test results recorded in it would not
        // reach the parent. _exit skips the cleanup inherited from the parent. Any other
        // exception, or none, leaves the count below 2 and gives 1.
        _exit(refused == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has meaning only if the child ended normally, so a crash is caught here first.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no chroot here (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the root, plain or through '..', was not refused";
    EXPECT_EQ(writable.Read("jail/tmp/canary.txt"), "still here");
}

TEST_F(UtilTest, EnsureDirNeedsAnExtension) {
    Util::ensureDir(writable.File("a/b/c.txt"));
    // The folders above the file are created, but not the file itself.
    EXPECT_TRUE(fs::is_directory(writable.File("a/b")));
    EXPECT_FALSE(fs::exists(writable.File("a/b/c.txt")));
    Util::ensureDir(writable.File("x/y/noext"));
    // Without an extension the path is refused before anything is created, so not even the first
    // folder appears.
    EXPECT_FALSE(fs::exists(writable.File("x")));
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "failed, filepath should be c:/aaa/bbb.txt, but no extension found."));
    Util::ensureDir("plain.txt");  // no folder part: nothing to create
}

// ---------------------------------------------------------------- scene objects

TEST_F(UtilTest, ChildrenLayersAndTransformSearch) {
    const Ref<GameObject> root = GameObject::Create("Root");
    const Ref<GameObject> a = GameObject::Create("A");
    const Ref<GameObject> b = GameObject::Create("B");
    const Ref<GameObject> c = GameObject::Create("target");
    // Two objects share the name "target": this one under A, the other under B, which is inactive.
    // Searches have to pick the right one.
    const Ref<GameObject> deep = GameObject::Create("target");
    a->GetTransform()->SetParent(root->GetTransform());
    b->GetTransform()->SetParent(root->GetTransform());
    deep->GetTransform()->SetParent(a->GetTransform());
    c->GetTransform()->SetParent(b->GetTransform());
    b->SetActive(false);

    const auto all = Util::getTransChildren(root.get());
    ASSERT_TRUE(all);
    // Direct children only: the tree below Root has four objects, and the two targets are left
    // out. Inactive children are included unless false is passed.
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].get(), a->GetTransform());
    EXPECT_EQ((*all)[1].get(), b->GetTransform());
    const auto active = Util::getTransChildren(root.get(), false);
    ASSERT_EQ(active->size(), 1u);
    EXPECT_FALSE(Util::getTransChildren(nullptr));
    // The overload that takes a name returns a plain list, empty when no such object is found,
    // while the pointer overload returns a result that tests false for null.
    EXPECT_EQ(Util::getTransChildren("Root").size(), 2u);
    EXPECT_TRUE(Util::getTransChildren("Nobody").empty());

    // A path first, then depth first with parents before children.
    EXPECT_EQ(Util::GetTarnsformByName(root->GetTransform(), "B/target"), c->GetTransform());
    // A comes before B, so its target is found first.
    EXPECT_EQ(Util::GetTarnsformByName(root->GetTransform(), "target"), deep->GetTransform());
    // The starting object takes part in the search, so its own name finds it.
    EXPECT_EQ(Util::GetTarnsformByName(root->GetTransform(), "Root"), root->GetTransform());
    EXPECT_EQ(Util::GetTarnsformByName(root->GetTransform(), "none"), nullptr);

    const int layer = engine::LayerNames::NameToLayer("UI");
    // The layer has to exist, or the checks below would compare against the negative number of a
    // failed lookup.
    ASSERT_GE(layer, 0);
    Util::ChangeLayer(root.get(), "UI");
    // The change reaches all levels, including the inactive B and its child.
    for (const auto& go : {root, a, b, c, deep}) EXPECT_EQ(go->GetLayer(), layer) << go->GetName();
    Util::ChangeLayer(root.get(), "NoSuchLayer");
    // An unknown layer name is logged, and the object keeps the layer it had.
    EXPECT_EQ(root->GetLayer(), layer);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "NoSuchLayer"));
}
