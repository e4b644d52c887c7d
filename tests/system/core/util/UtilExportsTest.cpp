// The helpers as the scripts see them: one state with the helpers' exports,
// calls made from Lua, results read back from Lua.

#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "support/LuaFixture.h"
#include "system/core/util/Bezier_lua.h"
#include "system/core/util/BigNumber_lua.h"
#include "system/core/util/CMathX_lua.h"
#include "system/core/util/DateTime_lua.h"
#include "system/core/util/StringMD5_lua.h"
#include "system/core/util/UtilAnimation_lua.h"
#include "system/core/util/UtilAnimator_lua.h"
#include "system/core/util/UtilCamera_lua.h"
#include "system/core/util/UtilGameObject_lua.h"
#include "system/core/util/UtilInt64_lua.h"
#include "support/CoreTestServices.h"
#include "system/core/util/UtilTime_lua.h"
#include "system/core/util/Util_lua.h"
#include "system/archive/UtilityLZMA_lua.h"
#include "system/archive/UtilityZip_lua.h"

using engine::Ref;

namespace {

// Each test gets a fresh Lua state, since gtest builds a new fixture object for it. Within one
// test a global set by one chunk, such as W or root, can be used by later chunks, while locals end
// with their chunk.
class UtilExportsTest : public support::SystemHarness {
protected:
    void SetUp() override {
        support::EngineHarness::SetUp();
        // The engine's own types go in first, then the helper classes, whose arguments and results
        // include engine types such as Vector3 and GameObject.
        for (const auto& entry : script::LuaServer::EngineBindList()) entry.fn(lua.L());
        // The classes these tests call; the client's full list lives in src/system/all.
        for (auto fn :
             {&RegisterDateTime, &RegisterUtil, &RegisterStringMD5, &RegisterUtilTime, &RegisterUtilInt64,
              &RegisterBigNumber, &RegisterCMathX, &RegisterBezier, &RegisterUtilGameObject, &RegisterUtilAnimation,
              &RegisterUtilAnimator, &RegisterUtilCamera, &RegisterUtilityZip, &RegisterUtilityLZMA})
            fn(lua.L());
    }
    support::CoreTestServices services;

    // Runs a chunk and expects it to succeed.
    void Ok(const std::string& code) { EXPECT_EQ(lua.Run(code), "") << code; }
    // Runs a chunk and returns the error it raised.
    std::string Fails(const std::string& code) {
        // Run returns an empty text on success and the error message otherwise. The text is
        // returned even if the expectation failed, so the caller's own search in it then fails as
        // well.
        const std::string error = lua.Run(code);
        EXPECT_NE(error, "") << code;
        return error;
    }

    support::LuaFixture lua;
};

}  // namespace

TEST_F(UtilExportsTest, ArithmeticOnDecimalTexts) {
    // A nil argument gives the empty text, while a malformed one gives the message. The quotient
    // and remainder arrive as a Lua table counted from 1. In UtilInt64 the last argument picks the
    // operation: 1 adds, wrapping the largest signed value to the smallest, and 4 divides, keeping
    // the fraction of 10 / 4. A text that is not a number compares as -100.
    Ok(R"(
        assert(BigNumber.BigNumAdd("007", "5") == "12")
        local qr = BigNumber.BigNumDiv("-7", "2")
        assert(#qr == 2 and qr[1] == "-3" and qr[2] == "1")
        assert(BigNumber.BigNumAdd(nil, "1") == "")
        assert(BigNumber.BigNumMul("12ab", "1") == "输入的参数不全是数字")
        assert(BigNumber.BigNumCompare(nil, "1") == -1)
        assert(BigNumber.gcd("12", "18") == "6")
        assert(BigNumber.IsEachPrime("6", "35") == true)
        assert(BigNumber.MAX_LEN == 19)
        assert(BigNumber() ~= nil and BigNumber.New() ~= nil)
        assert(UtilInt64.OperateLong("9223372036854775807", "1", 1) == "-9223372036854775808")
        assert(UtilInt64.OperateULong("10", "4", 4) == "2.5")
        assert(UtilInt64.CompareLong("abc", "1") == -100)
    )");
}

TEST_F(UtilExportsTest, TimesAndTexts) {
    // The date is read without a zone offset: 1709251200 is midnight of that day in UTC, and 8 *
    // 3600 + 5 * 60 + 9 = 29109 more seconds give 1709280309. The next midnight lies strictly
    // ahead, so the span is 1 to 86400 seconds. A JSON true comes back as "True".
    Ok(R"(
        assert(UtilTime.ONE_DAY_SECONDS == 86400 and UtilTime.ONE_HOUR_SECONDS == 3600)
        assert(UtilTime.GetTimeOfDay(1, 2, 3) == 3723)
        local dt = UtilTime.GetDateTime("2024-03-01 08:05:09")
        assert(dt.Year == 2024 and dt.Month == 3 and dt.Hour == 8, tostring(dt))
        assert(tostring(dt) == "2024-03-01 08:05:09")
        assert(UtilTime.GetTimeStamp(dt) == 1709280309)
        assert(UtilTime.DeltaSeconds(dt, UtilTime.GetBaseTime()) == 1709280309)
        assert(UtilTime.GetTimeStamp() > 1700000000)
        local span = UtilTime.GetNextTimeStamp(0, 0, 0) - UtilTime.GetTimeStamp()
        assert(span >= 1 and span <= 86400)
        assert(Util.EscapeCharacter("x+y z#1%") == "x%2By%20z%231%25")
        assert(Util.GetMD5HashCode("abc") == "900150983cd24fb0d6963f7d28e17f72")
        assert(StringMD5.strToMD5("abc") == "900150983cd24fb0d6963f7d28e17f72")
        assert(Util.UnicodeToUtf8("\\u4e2d") == "中")
        assert(Util.GetbitValue("-1", 0) == 1 and Util.LShift(1, 33) == 2)
        assert(Util.GetStrJsonValue('{"a":true}', "a") == "True")
        assert(Util.secondsPerDay == 86400)
    )");
    // Failures reach the script as errors with their own text.
    EXPECT_NE(Fails("UtilTime.GetDateTime('someday')").find("was not recognized"), std::string::npos);
    // The backslash is escaped twice, once for C++ and once for Lua, so the helper receives a
    // single one before the q.
    EXPECT_NE(Fails("Util.UnicodeToUtf8('\\\\q')").find("Unrecognized escape"), std::string::npos);
    EXPECT_NE(Fails("Util.AndOperation(1, 'x')").find("16-bit"), std::string::npos);
    EXPECT_NE(Fails("Util.DeleteDirectory('')").find("empty"), std::string::npos);
}

TEST_F(UtilExportsTest, ArchivesWithLuaStringsAndCallbacks) {
    // Exactly two files on two levels, which the entry count and the callback numbers below depend
    // on.
    writable.Write("data/a.txt", "alpha");
    writable.Write("data/sub/b.txt", "beta");
    const std::string w = writable.Path();
    // The path is pasted into Lua source between single quotes, so it must hold no quote or
    // backslash.
    Ok("W = '" + w + "'");
    // The payload holds a zero byte and a byte of 255, so it survives only if strings cross with
    // their length and without text conversion. A wrong password or a nil input gives nil, and a
    // missing archive gives false, rather than an error. The archive keeps the folder's own name,
    // hence out/data/sub/b.txt. The callback gets a running count, 1 then 2.
    Ok(R"(
        local payload = "bin\0ary\255"
        local zipped = UtilityZip.ZipByte(payload, "b.lua", "pw")
        assert(type(zipped) == "string" and #zipped > 0)
        assert(UtilityZip.UnzipByte(zipped, "b.lua", "pw") == payload)
        assert(UtilityZip.UnzipByte(zipped, "b.lua", "wrong") == nil)
        assert(UtilityZip.UnzipByte(nil, "b.lua") == nil)
        assert(UtilityZip.ZipByte(nil, "b.lua") == nil)

        assert(UtilityZip.Zip({W .. "/data"}, W .. "/d.zip") == true)
        assert(UtilityZip.Zip(nil, W .. "/d.zip") == false)
        assert(UtilityZip.UnzipFile(W .. "/d.zip", W .. "/out") == true)
        local f = assert(io.open(W .. "/out/data/sub/b.txt")); assert(f:read("*a") == "beta"); f:close()

        local counts = {}
        assert(Util.UnpackFiles(W .. "/d.zip", W .. "/again/", 0, function(n) counts[#counts + 1] = n end))
        assert(#counts == 2 and counts[1] == 1 and counts[2] == 2, table.concat(counts, ","))
        assert(Util.GetZipFilenum(W .. "/d.zip") == 2)
        assert(Util.UnpackFiles(W .. "/none.zip", W .. "/x/") == false)

        UtilityLZMA.Compress(payload, W .. "/p.lzma")
        UtilityLZMA.Decompress(io.open(W .. "/p.lzma", "rb"):read("*a"), W .. "/p.out")
        assert(io.open(W .. "/p.out", "rb"):read("*a") == payload)
        assert(UtilityLZMA() ~= nil)
    )");
    // Bytes as a table of byte values: the archive itself.
    Ok(R"(
        local s = io.open(W .. "/d.zip", "rb"):read("*a")
        local t = {}
        for i = 1, #s do t[i] = s:byte(i) end
        assert(UtilityZip.UnzipFile(t, W .. "/fromtable") == true)
        assert(io.open(W .. "/fromtable/data/a.txt"):read("*a") == "alpha")
    )");
    EXPECT_NE(Fails("UtilityLZMA.Decompress('short', W .. '/bad.out')").find("shorter than its header"),
              std::string::npos);
}

TEST_F(UtilExportsTest, VectorsAndCurves) {
    services.floorY = [](float, float) { return 7.0f; };
    // EularAngle is chosen by the number of arguments: one vector is a direction, two are points.
    // VectorTranslator's result is read back through the static tmpPos, where z is (3 + 0) * 2 =
    // 6. Writing b.p3 from Lua must reach the native curve: its middle moves from 1.5 to 2.
    Ok(R"(
        local d = CMathX.DirectionGrid(Vector3(0.5, 0, 0.5), Vector3(3.5, 0, 3.5))
        assert(d.x == 1 and d.y == 0 and d.z == 1)
        local p = CMathX.PositionNextGrid(Vector3(2.7, 0, 3.2), Vector3(9, 0, 3.2), 2)
        assert(p.x == 4.5 and p.y == 7 and p.z == 3.5)
        local e1 = CMathX.EularAngle(Vector3(1, 0, 0))
        local e2 = CMathX.EularAngle(Vector3(0, 0, 0), Vector3(1, 0, 0))
        assert(math.abs(e1.y - 90) < 1e-3 and math.abs(e2.y - 90) < 1e-3)
        assert(CMathX.bit_left(1, 33) == 2 and CMathX.bit_right(-8, 1) == -4)
        CMathX.VectorTranslator(Vector3(1, 2, 3), 2, 0, false)
        assert(CMathX.tmpPos.z == 6)

        local b = Bezier(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(3, 0, 0))
        assert(b:GetPointAtTime(0.5).x == 1.5)
        b.p3 = Vector3(4, 0, 0)
        assert(b:GetPointAtTime(0.5).x == 2)
        b.ti = 0.25
        assert(b.ti == 0.25)
    )");
}

TEST_F(UtilExportsTest, SceneObjects) {
    // root is a global because the failing chunk below uses it. B is a grandchild, so it is
    // missing from the list of children but is found by name. The list counts from 1 as Lua tables
    // do, while GetChild counts from 0, so index 1 is C. C must be gone at once for the count of 1
    // on the very next line.
    Ok(R"(
        root = GameObject("Root")
        local a = GameObject("A"); a.transform:SetParent(root.transform)
        local b = GameObject("B"); b.transform:SetParent(a.transform)
        local c = GameObject("C"); c.transform:SetParent(root.transform)
        local kids = Util.getTransChildren(root)
        assert(#kids == 2 and kids[1].gameObject.name == "A" and kids[2].gameObject.name == "C")
        assert(#Util.getTransChildren("Root") == 2)
        assert(Util.getTransChildren(nil) == nil)
        assert(UtilGameObject.GetFullPath(b.transform, true) == "Root/A/B")
        assert(UtilGameObject.GetFullPath(b.transform, false) == "A/B")
        assert(UtilGameObject.FindChild(root, "B") == b)
        assert(UtilGameObject.GetChild(root, 1) == c)
        assert(UtilGameObject.GetChild(root, "A/B") == b)
        assert(Util.GetTarnsformByName(root.transform, "B") == b.transform)
        UtilGameObject.DestroyImmediateSelf(c)
        assert(#Util.getTransChildren(root) == 1)
    )");
    EXPECT_NE(Fails("UtilGameObject.GetChild(root, 5)").find("outside"), std::string::npos);
}

TEST_F(UtilExportsTest, AnimatorsAndAnimationStates) {
    const Ref<engine::GameObject> go = engine::GameObject::Create("avatar");
    const auto animator = go->AddComponent<engine::Animator>();
    for (const char* s : {"idle", "walk", "run"}) animator->AddState(s);
    animator->Play("idle");
    const auto animation = go->AddComponent<engine::Animation>();
    animation->AddClip("spin", 2.0f);
    script::Stack<Ref<engine::Animator>>::Push(lua.L(), animator);
    lua_setglobal(lua.L(), "anim");
    script::Stack<Ref<engine::Animation>>::Push(lua.L(), animation);
    lua_setglobal(lua.L(), "clip");
    // No frame runs inside this chunk, so the fade from idle to walk is still under way when the
    // forced fade to run begins.
    Ok(R"(
        anim:CrossFade("walk", 0.5)
        assert(anim:IsInTransition(0))
        UtilAnimator.ForceCrossFade(anim, "run", 0.2)
        local st = UtilAnimation.GetState(clip, "spin")
        assert(st.length == 2 and st.name == "spin")
        st.speed = 3
        assert(UtilAnimation.GetState(clip, "jump") == nil)
        assert(UtilAnimation.GetState(nil, "spin") == nil)
    )");
    // The forced fade cut the first one short: walk became the current state and run the next.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("walk"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("run"));
    // The state handed to Lua refers to the one the component holds, so the speed set there shows
    // here.
    EXPECT_FLOAT_EQ(animation->GetState("spin")->speed, 3.0f);
}
