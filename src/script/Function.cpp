#include "script/Function.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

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
[[gnu::noinline]] const Callable* Select(lua_State* L, const OverloadSet& set) {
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
    if (!best) throw Error("no overload takes " + ArgumentKinds(L, set.base));
    return best;
}

}  // namespace

namespace detail {

void ErrorText::Reset() noexcept {
    m_size = 0;
    m_cut = false;
}

void ErrorText::Add(const char* s) noexcept { Add(s, std::strlen(s)); }

void ErrorText::Add(const char* s, size_t n) noexcept {
    constexpr size_t kEllipsis = 3;
    if (m_cut) return;
    const size_t room = kCapacity - kEllipsis - m_size;
    if (n > room) {
        n = room;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        m_cut = true;
    }
    std::memcpy(m_text + m_size, s, n);
    m_size += n;
    if (m_cut) {
        std::memcpy(m_text + m_size, "...", kEllipsis);
        m_size += kEllipsis;
    }
}

void ErrorText::AddNumber(int v) noexcept {
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%d", v);
    if (n > 0) Add(buf, static_cast<size_t>(n));
}

void DescribeError(ErrorText& t, const CallSite& site, const std::exception& e) noexcept {
    t.Reset();
    t.Add(site.name);
    t.Add(": ");
    const auto* arg = dynamic_cast<const ArgError*>(&e);
    if (!arg) {
        t.Add(e.what());
        return;
    }
    const int i = arg->Index();
    if (site.self != 0 && i == site.self) {
        t.Add("bad self (");
        t.Add(e.what());
        if (site.colonHint) t.Add("; call methods with ':'");
    } else if (site.first == 0 || (site.value != 0 && i == site.value)) {
        t.Add("bad value (");
        t.Add(e.what());
    } else {
        t.Add("bad argument #");
        t.AddNumber(i - site.first + 1);
        t.Add(" (");
        t.Add(e.what());
    }
    t.Add(")");
}

uintptr_t StackFloor() noexcept {
    pthread_attr_t attr;
    void* bottom = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    const bool ok = pthread_attr_getstack(&attr, &bottom, &size) == 0;
    pthread_attr_destroy(&attr);
    if (!ok || size == 0) return 0;
    // Room left for the interpreter's own frames and for raising the error.
    const uintptr_t reserve = std::min<uintptr_t>(uintptr_t{1} << 20, size / 4);
    return reinterpret_cast<uintptr_t>(bottom) + reserve;
}

void RaiseStackExhausted(lua_State* L, const CallSite& site) {
    luaL_error(L, "%s: calls nest too deep (the C stack is nearly full)", site.name);
    __builtin_unreachable();
}

void RaiseErrorText(lua_State* L, const ErrorText& text) {
    lua_pushlstring(L, text.Data(), text.Size());
    lua_error(L);
    __builtin_unreachable();
}

}  // namespace detail

namespace detail {
int CallOverloads(lua_State* L, const OverloadSet& set) {
    const Callable* c = set.single ? set.single : Select(L, set);
    return c->Call(L, set.base);
}
}  // namespace detail

int Trampoline(lua_State* L) {
    OverloadSet* set = UpvalueCxx<OverloadSet>(L, 1);
    return detail::Guarded(L, set->site, [L, set] { return detail::CallOverloads(L, *set); });
}

void PushOverloadSet(lua_State* L, OverloadSet set) {
    set.single = set.overloads.size() == 1 ? set.overloads.front().get() : nullptr;
    // The set on the heap, its userdata the header alone: a script that strips
    // the finaliser (debug.setmetatable) leaks the set instead of freeing it
    // under a closure that remembered it (DirectTrampoline).
    auto* hdr = new (lua_newuserdata(L, sizeof(CxxHeader))) CxxHeader();
    hdr->kind = &kCxxKind<OverloadSet>;
    PushCxxMetatable(L);
    lua_setmetatable(L, -2);
    auto* placed = new OverloadSet(std::move(set));
    hdr->obj = placed;
    hdr->destroy = [](void* p) {
        delete static_cast<OverloadSet*>(p);
        detail::g_descriptorEpoch.fetch_add(1, std::memory_order_relaxed);
    };
    detail::g_descriptorEpoch.fetch_add(1, std::memory_order_relaxed);
    // The name is read in place from here on: the set never moves again.
    placed->site.name = placed->name.c_str();
    placed->site.first = placed->base;
    if (placed->method) {
        placed->site.self = placed->base - 1;
        placed->site.colonHint = true;
    }
    placed->entry = placed->single && placed->single->direct ? placed->single->direct : &Trampoline;
    lua_pushcclosure(L, placed->entry, 1);
}

OverloadSet* ToOverloadSet(lua_State* L, int idx) {
    const lua_CFunction f = lua_tocfunction(L, idx);
    if (!f || !lua_getupvalue(L, idx, 1)) return nullptr;
    auto* set = ToCxx<OverloadSet>(L, -1);
    lua_pop(L, 1);
    // Only our closures run these functions; a set planted in some other C
    // closure's upvalue does not make that closure ours.
    return set && (f == &Trampoline || f == set->entry) ? set : nullptr;
}

namespace detail {
void* CheckSelfSlowImpl(lua_State* L, int idx, const ClassInfo* cls) { return CheckObject(L, idx, cls, false); }
}  // namespace detail

}  // namespace script
