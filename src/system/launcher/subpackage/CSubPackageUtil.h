#pragma once
// The socket file request's clock: milliseconds since 1970-01-01 00:00 UTC.

#include <chrono>
#include <cstdint>

class CSubPackageUtil {
public:
    static inline const std::chrono::system_clock::time_point baseTime{};
    static int64_t getMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - baseTime)
            .count();
    }
};
