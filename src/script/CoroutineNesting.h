#pragma once
// How deep coroutines are resumed inside one another on this thread. Each
// resume is a C call that returns only when the coroutine it resumed yields
// or ends, so nested coroutines pile up on the thread's C stack, and each
// keeps a Lua stack of its own: a script that nests them without end (a
// coroutine resuming a new one, which resumes the next, ...) would exhaust
// the one or the other. Every resume of the binder counts here and is
// refused past the limit with a Lua error; ordinary scripts nest a few
// levels, recursive generators as deep as the structure they walk.

namespace script {

class CoroutineNesting {
public:
    static constexpr int kMaxNesting = 1000;
    static constexpr const char* kTooDeep = "coroutines nested too deep (more than 1000 resumed inside each other)";

    static bool HasRoom() { return s_depth < kMaxNesting; }
    static int Depth() { return s_depth; }

    // Held across one resume.
    class Scope {
    public:
        Scope() { ++s_depth; }
        ~Scope() { --s_depth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static inline thread_local int s_depth = 0;
};

}  // namespace script
