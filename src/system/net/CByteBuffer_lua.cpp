/*
 * Carries byte arrays between Lua and C++ and binds the byte buffer's operations to scripts. For a
 * LuaBytes parameter, Match rates how well the Lua value fits and Check converts it, throwing on a
 * bad one. ReadBytes and ToBytes return their results as std::string through AsString instead of
 * LuaBytes.
 */
#include "system/net/CByteBuffer_lua.h"

#include "script/Class.h"
#include "system/net/CByteBuffer.h"

#include <memory>
#include <string>

// An absent array becomes nil and an empty one an empty string, so scripts can tell them apart.
// The explicit length keeps zero bytes.
void script::Stack<LuaBytes>::Push(lua_State* L, const LuaBytes& v) {
    if (v.absent) {
        lua_pushnil(L);
        return;
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size());
}

LuaBytes script::Stack<LuaBytes>::Check(lua_State* L, int idx) {
    LuaBytes out;
    if (lua_isnoneornil(L, idx)) {
        out.absent = true;
        return out;
    }
    // Tests the exact type because lua_isstring also accepts numbers, which lua_tolstring would
    // convert to text in place.
    if (lua_type(L, idx) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        out.bytes.assign(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s) + len);
        return out;
    }
    if (!lua_istable(L, idx)) throw ArgError(idx, "byte string or table of bytes expected, got " + TypeNameAt(L, idx));
    // The loop pushes onto the stack, so a relative index would shift: -1 would then mean the
    // pushed element, not the table.
    idx = detail::AbsIndex(L, idx);
    const size_t n = lua_objlen(L, idx);
    out.bytes.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, static_cast<int>(i));
        const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
        const lua_Number v = isNumber ? lua_tonumber(L, -1) : -1;
        // Popped before the check, so a throw leaves no element on the stack; v already holds the
        // number.
        lua_pop(L, 1);
        // The range tests run before the cast to int, which is undefined for values an int cannot
        // hold. The last test refuses fractions: 12.5 casts to 12 and differs.
        if (!isNumber || v < 0 || v > 255 || v != static_cast<lua_Number>(static_cast<int>(v)))
            throw ArgError(idx, "element " + std::to_string(i) + " of the byte table is not a byte");
        out.bytes.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// A string scores above a table or nil, and other types, numbers included, score 0. Table elements
// are not looked at here, so a bad one surfaces only in Check.
int script::Stack<LuaBytes>::Match(lua_State* L, int idx) {
    const int t = lua_type(L, idx);
    if (t == LUA_TSTRING) return 2;
    return (t == LUA_TTABLE || t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
}

namespace {

std::string AsString(const CByteBuffer::Bytes& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace

void RegisterCByteBuffer(lua_State* L) {
    using B = CByteBuffer;
    script::Class<B>(L, "CByteBuffer")
        .Constructor<>()
        .Constructor([](LuaBytes bytes) {
            // Passing nil builds the same buffer as passing nothing, while an empty string still
            // goes through the span constructor.
            if (bytes.absent) return std::make_shared<B>();
            return std::make_shared<B>(std::span<const uint8_t>(bytes.bytes));
        })
        .Method("WriteByte", &B::WriteByte)
        .Method("WriteSByte", &B::WriteSByte)
        .Method("WriteShort", &B::WriteShort)
        .Method("WriteUShort", &B::WriteUShort)
        .Method("WriteInt", &B::WriteInt)
        .Method("WriteUInt", &B::WriteUInt)
        .Method("WriteLong2", &B::WriteLong2)
        .Method("WriteULong2", &B::WriteULong2)
        .Method("WriteLong", &B::WriteLong)
        .Method("WriteULong", &B::WriteULong)
        .Method("WriteFloat", &B::WriteFloat)
        .Method("WriteDouble", &B::WriteDouble)
        .Method("WriteString", &B::WriteString)
        .Method("WriteBytes",
                [](B& b, LuaBytes v) {
                    // Check accepts nil, so it has to be refused here; otherwise it would pass as
                    // an empty array.
                    if (v.absent) throw B::Error("CByteBuffer.WriteBytes: the byte array is absent");
                    b.WriteBytes(std::span<const uint8_t>(v.bytes));
                })
        .Method("WriteSize", &B::WriteSize)
        .Method("ReadByte", &B::ReadByte)
        .Method("ReadSByte", &B::ReadSByte)
        .Method("ReadShort", &B::ReadShort)
        .Method("ReadUShort", &B::ReadUShort)
        .Method("ReadInt", &B::ReadInt)
        .Method("ReadUInt", &B::ReadUInt)
        .Method("ReadLong2", &B::ReadLong2)
        .Method("ReadULong2", &B::ReadULong2)
        .Method("ReadLong", &B::ReadLong)
        .Method("ReadULong", &B::ReadULong)
        .Method("ReadFloat", &B::ReadFloat)
        .Method("ReadDouble", &B::ReadDouble)
        .Method("ReadString", &B::ReadString)
        .Method("ReadBytes", [](B& b, int32_t n) { return AsString(b.ReadBytes(n)); })
        .Method("ReadSize", &B::ReadSize)
        .Method("Reset", &B::Reset)
        .Method("Clear", &B::Clear)
        .Method("Close", &B::Close)
        .Method("CopyBytes", &B::CopyBytes)
        .Method("ToBytes", [](const B& b) { return AsString(b.ToBytes()); })
        .Method("GetSize", &B::GetSize)
        .Method("writeNumPos", &B::writeNumPos)
        .Method("Flush", &B::Flush)
        .Method("BufferToString", &B::BufferToString);
}
