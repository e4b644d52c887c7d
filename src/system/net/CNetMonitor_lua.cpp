/*
 * Makes the network monitor available to scripts: opening, finding and closing connections,
 * sending messages and starting the text request. Scripts reach the object through getInstance or
 * g_instance. Reading g_instance creates nothing, while assigning it replaces the reference that
 * the C++ side uses as well.
 */
#include "system/net/CNetMonitor_lua.h"

#include "script/Class.h"
#include "system/net/CNetMonitor.h"

#include <memory>
#include <optional>
#include <string>

void RegisterCNetMonitor(lua_State* L) {
    using M = CNetMonitor;
    using Ip = std::optional<std::string>;
    using Body = std::shared_ptr<CByteBuffer>;
    // Methods inherited from the connection monitor go through lambdas that take M&, because a
    // pointer to an inherited member has the base class's type. A SendMessage without address and
    // port passes an empty string, not nil, and port 0.
    script::Class<M>(L, "CNetMonitor")
        .StaticMethod("getInstance", &M::getInstance)
        .StaticProperty(
            "g_instance", [] { return M::g_instance; }, [](engine::Ref<M> m) { M::g_instance = std::move(m); })
        .StaticMethod(
            "GetIPv6",
            [](const std::string& host, const std::optional<std::string>& port) {
                return M::GetIPv6(host, port.value_or(std::string()));
            },
            script::Defaults(std::optional<std::string>()))
        .Method(
            "SendMessage", [](M& m, int32_t id, Body body, Ip ip, int32_t port) { m.SendMessage(id, body, ip, port); },
            script::Defaults(Ip(std::string()), int32_t(0)))
        .Method("AddSocketConnect", [](M& m, Ip host, int32_t port) { return m.AddSocketConnect(host, port); })
        // The connection itself is not exported: scripts only test it for nil.
        .Method("GetSocketByAddr",
                [](M& m, Ip ip, int32_t port) -> std::optional<bool> {
                    // Scripts get true or nil, never false.
                    if (m.GetSocketByAddr(ip, port)) return true;
                    return std::nullopt;
                })
        .Method("CloseSocketByAddr", [](M& m, Ip ip, int32_t port) { return m.CloseSocketByAddr(ip, port); })
        .Method("ClearSocketConnect", [](M& m) { m.ClearSocketConnect(); })
        .Method("Release", &M::Release)
        .Method("EnableHeartBeatsTimer", [](M& m, bool enable) { m.EnableHeartBeatsTimer(enable); })
        .Method("GetHtml", &M::GetHtml)
        .Method("SendAttack", &M::SendAttack)
        .Method("SendMove", &M::SendMove);
}
