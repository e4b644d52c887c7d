#pragma once
// One sprite of an atlas: its rectangle in the atlas texture (pixels from
// the top-left), the nine-slice borders and the trimmed padding.

#include <string>

namespace toolkit {

struct UISpriteData {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
    int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    bool hasBorder() const { return (borderLeft | borderRight | borderTop | borderBottom) != 0; }
};

}  // namespace toolkit
