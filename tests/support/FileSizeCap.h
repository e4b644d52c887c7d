#pragma once
// Makes every write past `bytes` fail (EFBIG) while it lives, for testing
// what a failed write leaves behind; works for any user, root included.

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace support {

class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        m_signal = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit capped = m_saved;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_signal);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit m_saved{};
    sighandler_t m_signal;
};

}  // namespace support
