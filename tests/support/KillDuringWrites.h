#pragma once
// Runs a writer in a forked child that replaces one file with version after
// version until it is killed with SIGKILL, at a different moment each round;
// after each kill the file must be one whole version, never a mix. The
// verdict does not depend on timing: whatever moment the kill lands on, a
// torn file fails it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace support {

// write(k) replaces the file with version k (k = 1, 2, ...) and returns
// whether it succeeded; whole(text) says whether the file's current bytes
// are one complete version (the one before the first round included).
inline void KillDuringWrites(const std::function<bool(int)>& write, const std::function<std::string()>& read,
                             const std::function<bool(const std::string&)>& whole, int rounds = 12) {
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            for (int k = 1;; ++k) {
                if (!write(k)) _exit(3);
                if (k == 1) {
                    const char one = 1;
                    if (::write(ready[1], &one, 1) != 1) _exit(4);
                }
            }
        }
        close(ready[1]);
        char one = 0;
        const bool started = ::read(ready[0], &one, 1) == 1;
        close(ready[0]);
        // Kill after a different share of a write each round.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 1700 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "the writer failed before its first version (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (status " << status << ")";
        const std::string text = read();
        ASSERT_TRUE(whole(text)) << "round " << round << ": a torn file of " << text.size() << " bytes";
    }
}

}  // namespace support
