#pragma once
// Tasks: C++20 coroutines run by the engine on the main thread, owned by a
// component (Component::StartTask) or by nobody (Engine::StartTask).
//
//   Task Blink(Renderer* r) {
//       for (;;) { co_await Seconds{0.5f}; r->Toggle(); }
//   }
//
// A task runs at once up to its first co_await. Waits resume at step 5 of a
// later frame (NextFrame, Seconds, RealSeconds), at step 5 of any frame after
// the suspension (WaitUntil, Until) or at step 8 (EndOfFrame). Awaiting a Task
// runs it as a child and resumes when the child ends. A task ends when it
// returns, when it is stopped, or when its host component or object is
// destroyed; its frame is destroyed safely (never while it runs). An
// exception escaping a task is logged at Exception level.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class TaskScheduler;

// Anything a task can wait for; polled once per frame at step 5.
class Pending {
public:
    virtual ~Pending() = default;
    virtual bool IsDone() const = 0;
};

// A running task as its handles see it.
class TaskState : public Pending {
public:
    bool IsDone() const override { return m_done; }

private:
    friend class TaskScheduler;
    bool m_done = false;
};

enum class TaskWaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Predicate, Pending };

struct TaskWait {
    TaskWaitKind kind = TaskWaitKind::None;
    int frame = 0;           // frame count when the wait began
    uint64_t eofSerial = 0;  // end-of-frame pass count when the wait began
    double until = 0;        // Seconds / RealSeconds target
    std::function<bool()> predicate;
    std::shared_ptr<const Pending> pending;
    std::shared_ptr<TaskState> child;  // awaited child task, stopped with its parent
};

class Task {
public:
    struct promise_type {
        TaskWait wait;
        std::exception_ptr error;
        Task get_return_object() noexcept { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (m_handle) m_handle.destroy();
    }
    bool IsValid() const { return static_cast<bool>(m_handle); }

    // co_await on a task: runs it as a child with the same host.
    struct ChildAwaiter {
        Task::Handle child;
        std::shared_ptr<TaskState> state;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Task::Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release(), nullptr}; }

private:
    friend class TaskScheduler;
    explicit Task(Handle h) : m_handle(h) {}
    Handle Release() { return std::exchange(m_handle, {}); }
    Handle m_handle;
};

// Handle to a started task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> s) : m_state(std::move(s)) {}
    bool IsRunning() const { return m_state && !m_state->IsDone(); }
    void Stop();
    const std::shared_ptr<TaskState>& GetState() const { return m_state; }
    explicit operator bool() const { return static_cast<bool>(m_state); }

private:
    std::shared_ptr<TaskState> m_state;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Scaled time.
struct Seconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Unscaled time.
struct RealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return !predicate; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Waits for a Pending (a web request, another task's state...).
struct Until {
    std::shared_ptr<const Pending> pending;
    Until() = default;
    template <typename P>
    Until(std::shared_ptr<P> p) : pending(std::move(p)) {}
    Until(const TaskHandle& t) : pending(t.GetState()) {}
    bool await_ready() const noexcept { return !pending; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace engine
