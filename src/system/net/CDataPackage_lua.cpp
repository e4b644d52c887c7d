/*
 * Binds the data package to Lua through member pointers, so scripts reach the header fields of the
 * object itself, while body operations come from the CByteBuffer base.
 */
#include "system/net/CDataPackage_lua.h"

#include "script/Class.h"
#include "system/net/CDataPackage.h"

void RegisterCDataPackage(lua_State* L) {
    using P = CDataPackage;
    script::Class<P>(L, "CDataPackage")
        .Base<CByteBuffer>()
        .Constructor<>()
        .Field("magic", &P::magic)
        .Field("version", &P::version)
        .Field("serialno", &P::serialno)
        .Field("servantname", &P::servantname)
        .Field("checksum", &P::checksum)
        .Field("flag", &P::flag)
        .Field("size", &P::size);
}
