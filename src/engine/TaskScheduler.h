#pragma once
// Runs the tasks of Task.h; owned by the Engine.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Task.h"

namespace engine {

class Component;

class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task up to its first wait. A null host means nobody owns it.
    TaskHandle Start(Task task, Component* host);
    void Stop(const std::shared_ptr<TaskState>& state);
    void StopAllFor(const Component* host);
    // Step 5: next-frame, seconds, predicate and pending waits.
    void ResumeFrameWaits();
    // Step 8.
    void ResumeEndOfFrame();
    void Clear();
    size_t Count() const;
    uint64_t EndOfFrameSerial() const { return m_eofSerial; }

    // Used by Task::ChildAwaiter.
    bool StartChild(Task::ChildAwaiter& child, Task::Handle parent);

private:
    struct Record;
    void Resume(Record& r);
    void Finish(Record& r);
    void Compact();
    Record* FindByHandle(Task::Handle h);

    std::vector<std::unique_ptr<Record>> m_records;
    std::vector<Record*> m_running;  // records being resumed, innermost last
    int m_busy = 0;
    bool m_dirty = false;
    uint64_t m_eofSerial = 0;
};

}  // namespace engine
