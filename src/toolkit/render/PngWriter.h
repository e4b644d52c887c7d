#pragma once
// Writes a pixel texture as an 8-bit RGBA PNG file (straight alpha, top row
// first), replacing the file whole or not at all.

#include <string>

#include "toolkit/render/PixelTexture.h"

namespace toolkit {

class PngWriter {
public:
    // False with a reason in `error` when encoding or the file fails.
    static bool Write(const PixelTexture& texture, const std::string& path, std::string* error = nullptr);
    // The PNG bytes, empty when encoding fails.
    static std::string Encode(const PixelTexture& texture, int x = 0, int y = 0, int width = -1, int height = -1);
};

}  // namespace toolkit
