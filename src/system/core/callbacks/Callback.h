#pragma once
// A callback field that holds any number of chained handlers. Invoking it
// calls every handler in the order they were added; an empty callback is
// skipped. Handlers may add or remove handlers (of this or another callback)
// while it runs: the pass works on the chain as it was when it began.
// Callbacks are invoked on the main thread only.
//
//   EVENT_VOID done = [] { ... };        // one handler
//   done += [] { ... };                  // chained: runs after the first
//   auto id = done.Add(handler); done.Remove(id);
//   done();                              // calls both
//
// A Lua function converts to any callback type (see the Stack specialisation
// below): invoking it calls the function with the callback's arguments.

#include "script/Function.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace callback_detail {
inline uint64_t NextHandlerId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace callback_detail

template <typename... Args>
class Callback {
public:
    using Handler = std::function<void(Args...)>;
    using HandlerId = uint64_t;

    Callback() = default;
    Callback(std::nullptr_t) {}
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, Callback> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             std::is_invocable_v<F&, Args...>) Callback(F f) {
        Add(Handler(std::move(f)));
    }

    // Chains a handler; returns its id (0 for an empty handler, not added).
    HandlerId Add(Handler h) {
        if (!h) return 0;
        auto next = m_chain ? std::make_shared<Chain>(*m_chain) : std::make_shared<Chain>();
        const HandlerId id = callback_detail::NextHandlerId();
        next->push_back({id, std::move(h)});
        m_chain = std::move(next);
        return id;
    }
    bool Remove(HandlerId id) {
        if (!m_chain || id == 0) return false;
        auto next = std::make_shared<Chain>();
        bool found = false;
        for (const Entry& e : *m_chain) {
            if (e.id == id)
                found = true;
            else
                next->push_back(e);
        }
        if (found) m_chain = next->empty() ? nullptr : std::move(next);
        return found;
    }
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, Callback> && std::is_invocable_v<F&, Args...>) Callback& operator+=(F f) {
        Add(Handler(std::move(f)));
        return *this;
    }
    // Chains every handler of another callback.
    Callback& operator+=(const Callback& other) {
        if (other.m_chain) {
            for (const Entry& e : *other.m_chain) Add(e.fn);
        }
        return *this;
    }
    void Clear() { m_chain.reset(); }

    explicit operator bool() const { return m_chain && !m_chain->empty(); }
    size_t Count() const { return m_chain ? m_chain->size() : 0; }

    void operator()(Args... args) const { Invoke(args...); }
    void Invoke(Args... args) const {
        // Holds the chain so handlers that reassign this callback don't pull
        // it from under the pass.
        std::shared_ptr<const Chain> chain = m_chain;
        if (!chain) return;
        for (const Entry& e : *chain) e.fn(args...);
    }

private:
    struct Entry {
        HandlerId id;
        Handler fn;
    };
    using Chain = std::vector<Entry>;
    std::shared_ptr<const Chain> m_chain;
};

namespace script {
template <typename... Args>
struct Stack<Callback<Args...>> {
    static constexpr const char* kKind = "function";
    static void Push(lua_State* L, const Callback<Args...>& cb) {
        if (!cb) {
            lua_pushnil(L);
            return;
        }
        PushFunction(L, "callback", [cb](Args... a) { cb.Invoke(a...); });
    }
    // A Lua function becomes a callback with one handler; nil an empty one.
    static Callback<Args...> Check(lua_State* L, int idx) {
        std::function<void(Args...)> fn = Stack<std::function<void(Args...)>>::Check(L, idx);
        Callback<Args...> cb;
        cb.Add(std::move(fn));
        return cb;
    }
    static int Match(lua_State* L, int idx) { return Stack<std::function<void(Args...)>>::Match(L, idx); }
};
}  // namespace script
