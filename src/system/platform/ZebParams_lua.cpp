/*
 * Binds the three parameter records to the script classes of the same names. Scripts make a record
 * with the empty constructor, fill its fields by name and hand it to an SDK operation. The field
 * names are the contract with the scripts: renaming a string here breaks them even though the C++
 * still builds.
 */
#include "system/platform/ZebParams_lua.h"

#include "script/Class.h"
#include "system/platform/ZebExtraGameData.h"
#include "system/platform/ZebParams.h"
#include "system/platform/ZebWebParams.h"

// The ids and vip are texts here, and balance is the one 64-bit number.
void RegisterZebParams(lua_State* L) {
    using P = ZebParams;
    script::Class<P>(L, "ZebParams")
        .Constructor<>()
        .Field("productId", &P::productId)
        .Field("productName", &P::productName)
        .Field("productDesc", &P::productDesc)
        .Field("price", &P::price)
        .Field("ratio", &P::ratio)
        .Field("getNum", &P::getNum)
        .Field("coinNum", &P::coinNum)
        .Field("serverId", &P::serverId)
        .Field("serverName", &P::serverName)
        .Field("roleId", &P::roleId)
        .Field("roleName", &P::roleName)
        .Field("roleLevel", &P::roleLevel)
        .Field("vip", &P::vip)
        .Field("guild", &P::guild)
        .Field("balance", &P::balance)
        .Field("orderID", &P::orderID)
        .Field("orderType", &P::orderType)
        .Field("extension", &P::extension);
}

// Spelling and types differ from ZebParams: roleID and serverID end in a capital D, and serverID
// and vip are numbers, so values cannot be copied across by field name.
void RegisterZebExtraGameData(lua_State* L) {
    using D = ZebExtraGameData;
    script::Class<D>(L, "ZebExtraGameData")
        .Constructor<>()
        .Field("roleID", &D::roleID)
        .Field("roleName", &D::roleName)
        .Field("roleLevel", &D::roleLevel)
        .Field("moneyNum", &D::moneyNum)
        .Field("vip", &D::vip)
        .Field("guild", &D::guild)
        .Field("serverID", &D::serverID)
        .Field("serverName", &D::serverName)
        .Field("serverSTime", &D::serverSTime)
        .Field("roleCTime", &D::roleCTime)
        .Field("power", &D::power);
}

// Describes a web page to open; the OpenWeb variants take this record.
void RegisterZebWebParams(lua_State* L) {
    using W = ZebWebParams;
    script::Class<W>(L, "ZebWebParams")
        .Constructor<>()
        .Field("url", &W::url)
        .Field("caption", &W::caption)
        .Field("width", &W::width)
        .Field("height", &W::height);
}
