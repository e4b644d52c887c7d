/*
 * Binds the buffer pool to Lua, with instance calls next to static access to the shared singleton.
 * Reading m_instance creates nothing, unlike getInstance, and assigning it goes through
 * SetInstance. A script's new POOL_SIZE takes effect at the next refill.
 */
#include "system/net/CByteBufferPool_lua.h"

#include "script/Class.h"
#include "system/net/CByteBufferPool.h"

void RegisterCByteBufferPool(lua_State* L) {
    using Pool = CByteBufferPool;
    script::Class<Pool>(L, "CByteBufferPool")
        .Constructor<>()
        .Method("toString", &Pool::toString)
        .Method("initPool", &Pool::initPool)
        .Method("popDp", &Pool::popDp)
        .Method("pushDp", &Pool::pushDp)
        .Method("popByteBuffer", &Pool::popByteBuffer)
        .Method("pushByteBuffer", &Pool::pushByteBuffer)
        .StaticMethod("getInstance", &Pool::getInstance)
        .StaticProperty(
            "POOL_SIZE", [] { return Pool::POOL_SIZE.load(); }, [](int32_t n) { Pool::POOL_SIZE = n; })
        .StaticProperty("m_instance", &Pool::PeekInstance, &Pool::SetInstance);
}
