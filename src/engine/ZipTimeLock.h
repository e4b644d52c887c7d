#pragma once
// libzip reads the time zone (mktime, localtime) when it opens an archive
// and when it writes one; glibc keeps that state behind a lock the race
// detector cannot see, so two threads doing it at once are reported as a
// race. Every opening and every writing close of an archive in the process
// holds this one lock instead: they are short next to the reading and
// inflating that follow, which stay parallel.

#include <mutex>

namespace engine {

class ZipTimeLock {
public:
    ZipTimeLock() : m_lock(Mutex()) {}
    ZipTimeLock(const ZipTimeLock&) = delete;
    ZipTimeLock& operator=(const ZipTimeLock&) = delete;

private:
    static std::mutex& Mutex();
    std::lock_guard<std::mutex> m_lock;
};

}  // namespace engine
