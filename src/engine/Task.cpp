/*
 * Runs coroutine tasks from a list of records. Each awaitable writes what it waits for into the
 * promise's TaskWait, and the two per-frame passes read it and resume the tasks that are ready.
 * Resume goes on to Finish when the coroutine has ended, was asked to stop or lost its host;
 * Finish destroys the coroutine but leaves its record in the list. m_busy counts the nested calls
 * that may still use records, and Compact erases finished ones only when it is zero.
 */
#include "engine/Task.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/TaskScheduler.h"
#include "engine/Time.h"

namespace engine {

struct TaskScheduler::Record {
    Task::Handle handle;
    Component* host = nullptr;  // identity only; hostRef keeps it alive
    Ref<Component> hostRef;
    std::shared_ptr<TaskState> state;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

void TaskHandle::Stop() {
    if (IsRunning()) Engine::Instance().Tasks().Stop(m_state);
}

void NextFrame::await_suspend(Task::Handle h) const noexcept {
    TaskWait& w = h.promise().wait;
    w.kind = TaskWaitKind::NextFrame;
    // A wait begun in frame 10 is ready only once the count reads 11, not later in the same frame.
    w.frame = Time::GetFrameCount();
}

void EndOfFrame::await_suspend(Task::Handle h) const noexcept {
    TaskWait& w = h.promise().wait;
    w.kind = TaskWaitKind::EndOfFrame;
    w.eofSerial = Engine::Instance().Tasks().EndOfFrameSerial();
}

void Seconds::await_suspend(Task::Handle h) const noexcept {
    TaskWait& w = h.promise().wait;
    w.kind = TaskWaitKind::Seconds;
    w.frame = Time::GetFrameCount();
    // Seconds{0.5f} begun at time 2.0 gives 2.5; with 0 seconds the frame check in
    // ResumeFrameWaits still makes it wait a frame.
    w.until = Time::GetTimeAsDouble() + seconds;
}

void RealSeconds::await_suspend(Task::Handle h) const noexcept {
    TaskWait& w = h.promise().wait;
    w.kind = TaskWaitKind::RealSeconds;
    w.frame = Time::GetFrameCount();
    w.until = Time::GetRealtimeSinceStartupAsDouble() + seconds;
}

void WaitUntil::await_suspend(Task::Handle h) {
    TaskWait& w = h.promise().wait;
    w.kind = TaskWaitKind::Predicate;
    w.predicate = predicate;
}

void Until::await_suspend(Task::Handle h) {
    TaskWait& w = h.promise().wait;
    w.kind = TaskWaitKind::Pending;
    w.pending = pending;
}

bool Task::ChildAwaiter::await_suspend(Task::Handle parent) {
    return Engine::Instance().Tasks().StartChild(*this, parent);
}

TaskScheduler::TaskScheduler() = default;
TaskScheduler::~TaskScheduler() { Clear(); }

TaskHandle TaskScheduler::Start(Task task, Component* host) {
    Task::Handle h = task.Release();
    if (!h) return {};
    auto rec = std::make_unique<Record>();
    rec->handle = h;
    rec->host = host;
    rec->hostRef = Ref<Component>(host);
    rec->state = std::make_shared<TaskState>();
    if (host) ++host->m_taskCount;
    // Stays valid if the task starts others and m_records reallocates, because the vector holds
    // pointers.
    Record& r = *rec;
    m_records.push_back(std::move(rec));
    TaskHandle handle(r.state);
    ++m_busy;
    Resume(r);
    --m_busy;
    if (m_busy == 0 && m_dirty) Compact();
    return handle;
}

bool TaskScheduler::StartChild(Task::ChildAwaiter& child, Task::Handle parent) {
    Record* pr = (!m_running.empty() && m_running.back()->handle == parent) ? m_running.back() : FindByHandle(parent);
    Component* host = pr ? pr->host : nullptr;
    // A child that throws before its first wait is logged by Resume and counts as ended, so the
    // parent carries on.
    TaskHandle th = Start(Task(std::exchange(child.child, {})), host);
    if (!th.IsRunning()) return false;  // ended at once: the parent goes on without waiting
    TaskWait& w = parent.promise().wait;
    w.kind = TaskWaitKind::Pending;
    w.pending = th.GetState();
    // Kept apart from pending so that Finish can stop the child with its parent; Until on a
    // TaskHandle leaves it empty and stops nothing.
    w.child = th.GetState();
    return true;
}

TaskScheduler::Record* TaskScheduler::FindByHandle(Task::Handle h) {
    for (auto& r : m_records) {
        if (r->handle == h) return r.get();
    }
    return nullptr;
}

void TaskScheduler::Resume(Record& r) {
    if (r.finished || r.running) return;
    TaskWait& w = r.handle.promise().wait;
    // The old wait is cleared first, since the coroutine writes the next one as it suspends; an
    // awaitable that writes nothing leaves None, which is retried each frame.
    w.kind = TaskWaitKind::None;
    w.predicate = nullptr;
    w.pending.reset();
    w.child.reset();
    r.running = true;
    m_running.push_back(&r);
    r.handle.resume();
    m_running.pop_back();
    r.running = false;
    if (r.handle.done()) {
        if (std::exception_ptr err = r.handle.promise().error) {
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {}
            std::string where = r.host ? "task on '" + r.host->GetName() + "'" : std::string("task");
            Log::Exception(what, where);
        }
        Finish(r);
    } else if (r.stopRequested || (r.host && r.hostRef.raw()->IsDestroyed())) {
        Finish(r);
    }
}

void TaskScheduler::Finish(Record& r) {
    if (r.finished) return;
    if (r.running) {  // stopped from inside itself: ends when it next suspends
        r.stopRequested = true;
        return;
    }
    // Marked before the coroutine is destroyed, so a local's destructor that stops this same task
    // finds it done and returns.
    r.finished = true;
    m_dirty = true;
    r.state->m_done = true;
    // Copied out because the wait lives in the coroutine frame that destroy frees below.
    std::shared_ptr<TaskState> child = r.handle.promise().wait.child;
    Task::Handle h = std::exchange(r.handle, {});
    if (r.host) --r.host->m_taskCount;
    ++m_busy;
    h.destroy();  // destructors of the task's locals may start or stop tasks
    // Released only after the locals are gone, so the host outlives their destructors.
    r.hostRef.reset();
    // If A awaits B and B awaits C, stopping A ends A, then B, then C through this call.
    if (child) Stop(child);
    --m_busy;
}

void TaskScheduler::Stop(const std::shared_ptr<TaskState>& state) {
    if (!state || state->m_done) return;
    for (size_t i = 0; i < m_records.size(); ++i) {
        Record& r = *m_records[i];
        if (r.state == state) {
            ++m_busy;
            Finish(r);
            --m_busy;
            break;
        }
    }
    if (m_busy == 0 && m_dirty) Compact();
}

void TaskScheduler::StopAllFor(const Component* host) {
    if (!host) return;
    ++m_busy;
    // The size is read again each round, so tasks that a dying task's locals start on this host
    // are stopped too.
    for (size_t i = 0; i < m_records.size(); ++i) {
        Record& r = *m_records[i];
        if (!r.finished && r.host == host) Finish(r);
    }
    --m_busy;
    if (m_busy == 0 && m_dirty) Compact();
}

void TaskScheduler::ResumeFrameWaits() {
    const int frame = Time::GetFrameCount();
    const double now = Time::GetTimeAsDouble();
    const double real = Time::GetRealtimeSinceStartupAsDouble();
    // Allows for rounding: a target of 2.5 is met at 2.4999999995.
    constexpr double eps = 1e-9;
    ++m_busy;
    // Tasks started during this pass already ran up to their first wait.
    const size_t n = m_records.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = *m_records[i];
        if (r.finished || r.running) continue;
        if (r.host && r.hostRef.raw()->IsDestroyed()) {
            Finish(r);
            continue;
        }
        TaskWait& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case TaskWaitKind::None:
                ready = true;
                break;  // a foreign awaitable: try again each frame
            case TaskWaitKind::NextFrame:
                ready = frame > w.frame;
                break;
            case TaskWaitKind::Seconds:
                ready = frame > w.frame && now + eps >= w.until;
                break;
            case TaskWaitKind::RealSeconds:
                ready = frame > w.frame && real + eps >= w.until;
                break;
            case TaskWaitKind::Predicate:
                try {
                    ready = !w.predicate || w.predicate();
                } catch (const std::exception& e) {
                    Log::Exception(e.what(), "task wait condition");
                    Finish(r);
                    continue;
                }
                break;
            case TaskWaitKind::Pending:
                // A child lies after its parent in the list, so when it ends on its own turn in
                // this pass, the parent goes on in the next.
                ready = !w.pending || w.pending->IsDone();
                break;
            case TaskWaitKind::EndOfFrame:
                break;
        }
        if (ready) Resume(r);
    }
    --m_busy;
    if (m_busy == 0 && m_dirty) Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
    // Raised before the loop: a wait noted at serial 7 resumes in the pass that makes it 8, while
    // one begun during that pass notes 8 and stays for the next.
    ++m_eofSerial;
    ++m_busy;
    const size_t n = m_records.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = *m_records[i];
        if (r.finished || r.running) continue;
        TaskWait& w = r.handle.promise().wait;
        if (w.kind == TaskWaitKind::EndOfFrame && w.eofSerial < m_eofSerial) Resume(r);
    }
    --m_busy;
    if (m_busy == 0 && m_dirty) Compact();
}

void TaskScheduler::Compact() {
    m_dirty = false;
    std::erase_if(m_records, [](const std::unique_ptr<Record>& r) { return r->finished; });
}

void TaskScheduler::Clear() {
    ++m_busy;
    // When called from inside a task, this only marks that task to stop and leaves the erasing to
    // the outermost call.
    for (size_t i = 0; i < m_records.size(); ++i) Finish(*m_records[i]);
    --m_busy;
    if (m_busy == 0) Compact();
}

size_t TaskScheduler::Count() const {
    size_t n = 0;
    // Finished records stay listed until Compact runs, so they are not counted.
    for (auto& r : m_records) n += r->finished ? 0 : 1;
    return n;
}

}  // namespace engine
