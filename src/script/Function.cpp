#include "script/Function.h"

namespace script {

namespace {

std::string ArgumentKinds(lua_State* L, int base) {
    std::string s = "(";
    for (int i = base; i <= lua_gettop(L); ++i) {
        if (i > base) s += ", ";
        s += TypeNameAt(L, i);
    }
    return s + ")";
}

// Picks the overload for the arguments on the stack. When only one overload
// takes this many arguments it is chosen even if the kinds do not fit, so its
// conversion names the bad argument.
const Callable* Select(lua_State* L, const OverloadSet& set, std::string* err) {
    if (set.method && set.owner) CheckObject(L, set.base - 1, set.owner, false);
    const int nargs = lua_gettop(L) - set.base + 1;
    const Callable* best = nullptr;
    const Callable* onlyByCount = nullptr;
    int byCount = 0;
    int bestScore = -1;
    for (const auto& c : set.overloads) {
        if (nargs >= c->minArgs && nargs <= c->maxArgs) {
            ++byCount;
            onlyByCount = c.get();
        }
        int s = c->Score(L, set.base, nargs);
        if (s > bestScore) {
            best = c.get();
            bestScore = s;
        }
    }
    if (!best && byCount == 1) return onlyByCount;
    if (!best) *err = set.name + ": no overload takes " + ArgumentKinds(L, set.base);
    return best;
}

std::string ArgMessage(const OverloadSet& set, int base, const ArgError& e) {
    if (set.method && e.Index() == base - 1) {
        return set.name + ": bad self (" + e.what() + "; call methods with ':')";
    }
    return set.name + ": bad argument #" + std::to_string(e.Index() - base + 1) + " (" + e.what() + ")";
}

}  // namespace

int Trampoline(lua_State* L) {
    const auto* set = UpvalueCxx<OverloadSet>(L, 1);
    std::string err;
    try {
        const Callable* c = set->single ? set->single : Select(L, *set, &err);
        if (c) return c->Call(L, set->base);
    } catch (const ArgError& e) {
        err = ArgMessage(*set, set->base, e);
    } catch (const std::exception& e) {
        err = set->name + ": " + e.what();
    }
    // Raised here, outside the handlers.
    RaiseError(L, err);
}

void PushOverloadSet(lua_State* L, OverloadSet set) {
    set.single = set.overloads.size() == 1 ? set.overloads.front().get() : nullptr;
    NewCxx<OverloadSet>(L, std::move(set));
    lua_pushcclosure(L, &Trampoline, 1);
}

OverloadSet* ToOverloadSet(lua_State* L, int idx) {
    if (lua_tocfunction(L, idx) != &Trampoline) return nullptr;
    if (!lua_getupvalue(L, idx, 1)) return nullptr;
    auto* set = ToCxx<OverloadSet>(L, -1);
    lua_pop(L, 1);
    return set;
}

namespace detail {
void* CheckSelfSlowImpl(lua_State* L, int idx, const ClassInfo* cls) {
    return CheckObject(L, idx, cls, false);
}
}  // namespace detail

}  // namespace script
