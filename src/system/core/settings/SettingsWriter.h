#pragma once
// Writes the settings file off the main thread. The main thread hands over
// whole copies (the file's full text) and goes on at once; one worker writes
// them atomically (engine::AtomicFile: temporary, flush, rename, flush the
// folder), one at a time, in the order they came. Copies that arrive while a
// write is under way replace each other, so the worker always writes the
// newest and never lets an older copy overwrite a newer one. Since every copy
// is whole, what a crash leaves on disk is always some earlier state of the
// store in full: a change is never on disk without the changes made before it.
//
// Copies are numbered; a caller whose next step needs a change on disk waits
// for its number (blocking, or as a task through Wait). Outcomes are kept for
// the main thread to log (TakeOutcomes): the worker logs nothing itself, as
// the log's bookkeeping belongs to the main thread.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "system/core/util/BackgroundJob.h"

class SettingsWriter {
public:
    // What a task awaits: done once copy `serial` (or a newer one) was
    // written or failed.
    class Wait final : public engine::Pending {
    public:
        bool IsDone() const override;
        // After IsDone: whether that change is on disk.
        bool Written() const;

    private:
        friend class SettingsWriter;
        struct Shared;
        std::shared_ptr<const Shared> m_shared;
        uint64_t m_serial = 0;
    };

    // One write's result, for the log.
    struct Outcome {
        std::string path;
        bool ok = false;
        std::string error;
    };

    SettingsWriter();
    // Waits for the last write.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Hands over the file's full text; returns the copy's number. A copy for
    // another path first waits until the one still pending was taken, so
    // each file gets its own newest copy.
    uint64_t Submit(std::string path, std::string text);
    // The number of the newest copy handed over (0: none yet).
    uint64_t LastSubmitted() const;
    // Blocks until copy `serial` is settled; true when it is on disk.
    bool WaitFor(uint64_t serial);
    std::shared_ptr<Wait> WaitOf(uint64_t serial) const;
    // The results of the writes finished since the last call, oldest first.
    std::vector<Outcome> TakeOutcomes();

private:
    using Shared = Wait::Shared;
    static void Run(Shared& s);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<BackgroundJob> m_job;  // main thread only
};
