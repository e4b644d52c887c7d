/*
 * Keeps the single mutex that every ZipTimeLock holds for its lifetime.
 */
#include "engine/ZipTimeLock.h"

namespace engine {

std::mutex& ZipTimeLock::Mutex() {
    static std::mutex m;
    return m;
}

}  // namespace engine
