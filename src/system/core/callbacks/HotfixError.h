#pragma once
// The hot update's failure kinds, carried by EVENT_ELEMENT_HOTFIX_ERROR.

#include <cstdint>

enum class HotfixError : int32_t {
    ApplyError = 0,              // permission request failed
    ApplyResultDecodeError = 1,  // permission answer undecodable
    HotfixDataError = 2,
    HotfixBigUrlError = 3,
};

// The member's name ("HotfixDataError"), as joined into texts.
inline const char* HotfixErrorName(HotfixError e) {
    switch (e) {
        case HotfixError::ApplyError:
            return "ApplyError";
        case HotfixError::ApplyResultDecodeError:
            return "ApplyResultDecodeError";
        case HotfixError::HotfixDataError:
            return "HotfixDataError";
        case HotfixError::HotfixBigUrlError:
            return "HotfixBigUrlError";
    }
    return "HotfixError";
}
