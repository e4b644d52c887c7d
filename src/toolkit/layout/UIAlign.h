#pragma once
// Keeping a window inside its content along one axis. Content larger than
// the window must cover it; content that fits is placed by a pivot share
// (0 = left or bottom edges meet, 0.5 = centres meet, 1 = right or top).

namespace toolkit {

class UIAlign {
public:
    // How far the window [w0, w1] must move to satisfy the content [c0, c1].
    static float ConstrainAxis(float w0, float w1, float c0, float c1, float pivotShare) {
        if (c1 - c0 <= w1 - w0) return (c0 + (c1 - c0) * pivotShare) - (w0 + (w1 - w0) * pivotShare);
        if (w0 < c0) return c0 - w0;
        if (w1 > c1) return c1 - w1;
        return 0;
    }
};

}  // namespace toolkit
