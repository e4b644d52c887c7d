#include "host/RecordingWindowSystem.h"

namespace host {

RecordingWindowSystem& RecordingWindowSystem::Default() {
    static RecordingWindowSystem system;
    return system;
}

int32_t RecordingWindowSystem::MessageBox(uint64_t owner, const std::u16string& text, const std::u16string& caption,
                                          int32_t type) {
    boxes.push_back({owner, text, caption, type});
    return answer;
}

void RecordingWindowSystem::Reset() {
    answer = 1;
    boxes.clear();
}

}  // namespace host
