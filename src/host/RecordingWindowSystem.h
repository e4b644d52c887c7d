#pragma once
// The window system of machines without one: each message box is recorded
// and answers the button a test chose (1, OK, by default).

#include <vector>

#include "host/WindowSystem.h"

namespace host {

struct RecordedMessageBox {
    uint64_t owner = 0;
    std::u16string text;
    std::u16string caption;
    int32_t type = 0;
};

class RecordingWindowSystem : public WindowSystem {
public:
    static RecordingWindowSystem& Default();

    int32_t MessageBox(uint64_t owner, const std::u16string& text, const std::u16string& caption,
                       int32_t type) override;

    int32_t answer = 1;
    std::vector<RecordedMessageBox> boxes;
    void Reset();
};

}  // namespace host
