#pragma once
// Measures a label's stored text in the system font at the label's size.

#include "toolkit/text/UILabel.h"

class CGetLabelWidth {
public:
    static constexpr const char* FONT_PATH = "font/ui_font_system";
    static float GetWidth(toolkit::UILabel* label);
};
