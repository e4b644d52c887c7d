#pragma once
// The PC window system's message box: a modal box over a window with a text,
// a caption and type flags, answering the number of the button pressed. One
// serves the process; without an installed one the recording box answers.

#include <cstdint>
#include <string>

namespace host {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    static WindowSystem& Get();
    // Null puts the default back; returns the one installed before.
    static WindowSystem* Install(WindowSystem* system);

    // Texts are UTF-16, as the window system takes them.
    virtual int32_t MessageBox(uint64_t owner, const std::u16string& text, const std::u16string& caption,
                               int32_t type) = 0;
};

}  // namespace host
