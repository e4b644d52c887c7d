/*
 * Stores a texture as one vector of packed words and translates at its edge. Colours pass through
 * Pack and Unpack, and y is flipped on each access, so y 0 is the last stored row. Writers end in
 * Touch to move the version on; code writing through data() has to call it itself.
 */
#include "toolkit/render/PixelTexture.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

PixelTexture::PixelTexture(std::string name, int width, int height) : engine::Object(std::move(name)) {
    Resize(width, height);
}

void PixelTexture::Resize(int width, int height) {
    // At least one texel, so the edge clamp in GetPixel has a valid range even for size 0.
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0u);
    Touch();
}

uint32_t PixelTexture::Pack(engine::Color c) {
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    // Half-transparent red (1, 0, 0, 0.5) packs to 0x80800000.
    return (q(a) << 24) | (q(c.r * a) << 16) | (q(c.g * a) << 8) | q(c.b * a);
}

engine::Color PixelTexture::Unpack(uint32_t p) {
    const float a = static_cast<float>(p >> 24) / 255.0f;
    if (a <= 0.0f) return {0, 0, 0, 0};
    // Undoes the premultiplication; a channel stored above its alpha is capped at 1.
    auto ch = [&](int shift) { return std::min(1.0f, static_cast<float>((p >> shift) & 0xFF) / 255.0f / a); };
    return {ch(16), ch(8), ch(0), a};
}

engine::Color PixelTexture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return Unpack(m_pixels[static_cast<size_t>(m_height - 1 - y) * m_width + x]);
}

void PixelTexture::SetPixel(int x, int y, engine::Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(m_height - 1 - y) * m_width + x] = Pack(c);
    Touch();
}

void PixelTexture::Fill(engine::Color c) {
    std::fill(m_pixels.begin(), m_pixels.end(), Pack(c));
    Touch();
}

void PixelTexture::FillRect(int x, int y, int w, int h, engine::Color c) {
    const uint32_t p = Pack(c);
    // Clipped to the texture: x -2 with w 5 fills columns 0 to 2.
    for (int yy = std::max(0, y); yy < std::min(m_height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(m_width, x + w); ++xx)
            m_pixels[static_cast<size_t>(m_height - 1 - yy) * m_width + xx] = p;
    Touch();
}

}  // namespace toolkit
