#pragma once
// A texture with real pixels: atlases, font glyph pages and render targets.
// Rows are stored top row first as premultiplied 32-bit ARGB, the layout the
// compositor works in; GetPixel/SetPixel use the engine's convention (y from
// the bottom, straight alpha).

#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"

namespace toolkit {

class PixelTexture : public engine::Object {
public:
    PixelTexture(std::string name, int width, int height);
    static engine::Ref<PixelTexture> Create(std::string name, int width, int height) {
        return engine::Ref<PixelTexture>(new PixelTexture(std::move(name), width, height));
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    engine::Color GetPixel(int x, int y) const;  // clamped to the edges
    void SetPixel(int x, int y, engine::Color c);
    void Fill(engine::Color c);
    void FillRect(int x, int y, int w, int h, engine::Color c);
    // Resizes and clears (render targets).
    void Resize(int width, int height);
    uint32_t* data() { return m_pixels.data(); }
    const uint32_t* data() const { return m_pixels.data(); }
    int stride() const { return m_width * 4; }
    // Bumped on every write, so glyph pages and atlases can tell a change.
    uint64_t version() const { return m_version; }
    void Touch() { ++m_version; }

    static uint32_t Pack(engine::Color c);
    static engine::Color Unpack(uint32_t p);

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    uint64_t m_version = 0;
};

}  // namespace toolkit
