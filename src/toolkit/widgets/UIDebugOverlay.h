#pragma once
// The toolkit's debug helper. Lines logged through UIDebugOverlay::Log are
// kept (the newest kMaxLines, also while no overlay exists) and written to
// the engine log. With debugRaycast on, a block above them tells the object
// under the pointer, the last event the UI camera delivered (hover and
// select notices aside) with its object, and the keys held; each change of
// that block is also written to the engine log once. The last enabled
// overlay shows all this on the label on its object or below it.

#include <deque>
#include <string>

#include "engine/Behaviour.h"

namespace toolkit {

class UIDebugOverlay : public engine::Behaviour {
public:
    static constexpr size_t kMaxLines = 16;

    static UIDebugOverlay* instance();
    static bool debugRaycast();
    static void SetDebugRaycast(bool on);
    static void Log(const std::string& text);
    // Forgets the lines and the last event.
    static void Clear();
    static const std::deque<std::string>& lines();
    // "Object: ...", "Event: ...", "Keys: ..." lines as they read now.
    static std::string DescribePointer();

    // What the overlay shows (as of its last update).
    const std::string& text() const { return mText; }
    // Composes and shows the text now; Update does it every frame.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Refresh(); }

private:
    std::string mText;
    std::string mLoggedBlock;
};

}  // namespace toolkit
