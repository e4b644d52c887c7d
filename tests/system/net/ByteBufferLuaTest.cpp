/*
 * Runs Lua snippets against the registered buffer, package and pool bindings and checks the
 * results from C++. Each test gets a new Lua state from the fixture, and the process-wide pool
 * instance and pool size are reset around it. A snippet leaves its results in Lua globals, which
 * the test then reads with Eval. Run returns an empty string on success and the error text
 * otherwise, so the same call serves both the working scripts and the refusals.
 */
#include "system/net/CByteBufferPool.h"
#include "system/net/CByteBufferPool_lua.h"
#include "system/net/CByteBuffer_lua.h"
#include "system/net/CDataPackage_lua.h"

#include "NetLogCapture.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

namespace {

class ByteBufferLua : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance and POOL_SIZE are static and outlive a test, so they are set here as well
        // as in TearDown; the pool test expects exactly 100 entries of each kind.
        CByteBufferPool::ClearInstance();
        CByteBufferPool::POOL_SIZE = 100;
        RegisterCByteBuffer(lua.L());
        RegisterCDataPackage(lua.L());
        RegisterCByteBufferPool(lua.L());
    }
    void TearDown() override {
        CByteBufferPool::ClearInstance();
        CByteBufferPool::POOL_SIZE = 100;
    }
    support::LuaFixture lua;
};

}  // namespace

TEST_F(ByteBufferLua, ScriptsBuildAndReadBodies) {
    ASSERT_EQ(lua.Run(R"(
        local b = CByteBuffer()
        b:WriteInt(-7); b:WriteString("hello"); b:WriteFloat(1.5); b:WriteLong("-9223372036854775808")
        b:WriteULong("18446744073709551615"); b:WriteSize(65535); b:WriteBytes("\0\1\2")
        size_after_write = b:GetSize()
        b:Reset()
        r = { b:ReadInt(), b:ReadString(), b:ReadFloat(), b:ReadLong(), b:ReadULong(), b:ReadSize(), b:ReadBytes(10) }
        hex = (b:ToBytes():gsub(".", function(c) return string.format("%02x", c:byte()) end))
        b2 = CByteBuffer.New("\2\0\0\0")
        two = b2:ReadInt()
        ok_second, err_second = pcall(function() return b2:ReadInt() end)
        ok_write, err_write = pcall(function() b2:WriteInt(1) end)
        from_table = CByteBuffer({ 1, 0, 0, 0 }):ReadInt()
        nil_made = CByteBuffer(nil); nil_made:WriteByte(255)
    )"),
              "");
    // In write order: int 4, text 1 length byte plus 5 characters, float 4, two 64-bit values of 8
    // each, size 65535 in its 7-byte form, and 3 raw bytes, 40 in total.
    EXPECT_EQ(lua.Eval<int>("size_after_write"), 4 + 6 + 4 + 8 + 8 + 7 + 3);
    EXPECT_EQ(lua.Eval<int>("r[1]"), -7);
    EXPECT_EQ(lua.Eval<std::string>("r[2]"), "hello");
    EXPECT_EQ(lua.Eval<double>("r[3]"), 1.5);
    // 64-bit values cross into Lua as decimal text, so the extremes of both ranges come back digit
    // for digit.
    EXPECT_EQ(lua.Eval<std::string>("r[4]"), "-9223372036854775808");
    EXPECT_EQ(lua.Eval<std::string>("r[5]"), "18446744073709551615");
    EXPECT_EQ(lua.Eval<int>("r[6]"), 65535);
    // ReadBytes(10) finds three bytes left and returns just those, zero byte included.
    EXPECT_EQ(lua.Eval<std::string>("r[7]"), std::string("\0\1\2", 3));
    // The first value written was -7, stored low byte first as f9 ff ff ff.
    EXPECT_EQ(lua.Eval<std::string>("hex").value_or("").substr(0, 8), "f9ffffff");
    EXPECT_EQ(lua.Eval<int>("two"), 2);
    EXPECT_EQ(lua.Eval<bool>("ok_second"), false);
    // The buffer held four bytes, so the second ReadInt fails. The C++ exception arrives as a Lua
    // error prefixed with the script-side method name.
    EXPECT_NE(lua.Eval<std::string>("err_second").value_or("").find("CByteBuffer.ReadInt: CByteBuffer: end of data"),
              std::string::npos);
    EXPECT_EQ(lua.Eval<bool>("ok_write"), false);
    EXPECT_NE(lua.Eval<std::string>("err_write").value_or("").find("cannot be written"), std::string::npos);
    EXPECT_EQ(lua.Eval<int>("from_table"), 1);
    // A nil argument gives an empty buffer that can still be written, unlike one made from a
    // string.
    EXPECT_EQ(lua.Eval<int>("nil_made:GetSize()"), 1);
}

TEST_F(ByteBufferLua, BadArgumentsRaiseLuaErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"CByteBuffer():WriteString(nil)", "the text is absent"},
        {"CByteBuffer():WriteString(string.rep('x', 65536))", "at most 65535"},
        {"CByteBuffer():WriteLong('12x')", "not a decimal integer"},
        {"CByteBuffer():WriteSize(-1)", "cannot be negative"},
        {"CByteBuffer():ReadBytes(-1)", "negative count"},
        {"CByteBuffer():WriteBytes({ 300 })", "not a byte"},
        {"CByteBuffer():WriteByte(-1)", "out of range"},
        {"local b = CByteBuffer(); b:Close(); b:GetSize()", "closed"},
        {"CByteBufferPool.getInstance():pushDp(nil)", "absent"},
    };
    // A row that fails does not stop the others, and the trace names the snippet it came from.
    for (const auto& [code, needle] : cases) {
        SCOPED_TRACE(code);
        const std::string err = lua.Run(code);
        EXPECT_NE(err.find(needle), std::string::npos) << err;
    }
}

TEST_F(ByteBufferLua, PackagesAndThePoolFromScripts) {
    nettest::NetLogCapture log;
    ASSERT_EQ(lua.Run(R"(
        local pool = CByteBufferPool.getInstance()
        pool:initPool()
        first_text = pool:toString()
        local p = pool:popDp()
        magic = p.magic
        p.servantname = 1000; p.serialno = 4; p.size = 2
        p:WriteUShort(513)
        pool:pushDp(p)
        pool:pushDp(p)             -- a second return is ignored
        again = pool:popDp()
        same = rawequal(again, p)
        fields = { again.servantname, again.serialno, again.size, again:GetSize(), again:ToBytes() }
        CByteBufferPool.POOL_SIZE = 5
        size_read = CByteBufferPool.POOL_SIZE
        local b = pool:popByteBuffer(); b:WriteInt(1); pool:pushByteBuffer(b)
        instance_same = rawequal(CByteBufferPool.m_instance, pool)
        CByteBufferPool.m_instance = nil
        cleared = CByteBufferPool.m_instance == nil
        fresh_text = CByteBufferPool.getInstance():toString()
        local made = CDataPackage(); made:WriteByte(9); made:Reset(); made_byte = made:ReadByte()
    )"),
              "");
    EXPECT_EQ(lua.Eval<std::string>("first_text"), "cbytebuff size:100, cdatapackage size:100");
    // The value is above 2147483647, the largest 32-bit signed integer, so it is read as a double,
    // which holds it exactly.
    EXPECT_EQ(lua.Eval<double>("magic"), 3221701446.0);
    EXPECT_EQ(lua.Eval<bool>("same"), true);
    EXPECT_EQ(lua.Eval<int>("fields[1]"), 1000);
    EXPECT_EQ(lua.Eval<int>("fields[2]"), 4);
    EXPECT_EQ(lua.Eval<int>("fields[3]"), 2);
    // The header fields set before the return are still there, but the body is emptied: the two
    // bytes of the 513 are gone and the position is back at 0.
    EXPECT_EQ(lua.Eval<int>("fields[4]"), 0);
    EXPECT_EQ(lua.Eval<std::string>("fields[5]"), "");
    EXPECT_EQ(log.CountContaining(nettest::NetLogCapture::Level::Warning, "already returned"), 1u);
    EXPECT_EQ(lua.Eval<int>("size_read"), 5);
    // The script's assignment reaches the C++ static itself, not a copy held in Lua.
    EXPECT_EQ(CByteBufferPool::POOL_SIZE.load(), 5);
    EXPECT_EQ(lua.Eval<bool>("instance_same"), true);
    EXPECT_EQ(lua.Eval<bool>("cleared"), true);
    // With the instance set to nil, getInstance makes a new pool; initPool was not called on it,
    // so both counts are 0.
    EXPECT_EQ(lua.Eval<std::string>("fresh_text"), "cbytebuff size:0, cdatapackage size:0");
    EXPECT_EQ(lua.Eval<int>("made_byte"), 9);
}
