// A host program's main: one class of its own for the scripts, then the
// client. The unused variable below would be a warning under the client's
// own flags (-Wall, -Werror): it builds because those stay the client's.
#include "client/GameClient.h"
#include "script/Class.h"
#include "system/all/BindCustom.h"
#include "system/core/log/DB.h"

struct HostGreeting {
    static void Say(const std::string& who) { DB::Log("host says hello to " + who); }
};

static int hostUnused;

void RegisterHostGreeting(lua_State* L) {
    script::Class<HostGreeting>(L, "HostGreeting").StaticMethod("Say", &HostGreeting::Say);
}

int main(int argc, char** argv) {
    BindCustom::AddExport("HostGreeting", &RegisterHostGreeting);
    return gameclient::RunClient(argc, argv);
}
