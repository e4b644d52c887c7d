// Damaged JPEGs decoded in an optimised build under LeakSanitizer (linked in
// by the build): the run fails when a decode that fails after its pixel
// buffer was allocated leaves the buffer behind. The JPEGs are written here
// by the library's own encoder, then broken.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/Assets.h"

namespace {

std::vector<unsigned char> Encode(int w, int h) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>(i * 7 + c.next_scanline);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> out(mem, mem + size);
    std::free(mem);
    return out;
}

// The segment of the marker m (FF m, its length and body), empty if none.
std::vector<unsigned char> Segment(const std::vector<unsigned char>& j, unsigned char m) {
    for (size_t i = 2; i + 4 <= j.size();) {
        if (j[i] != 0xFF) break;
        const size_t len = (size_t(j[i + 2]) << 8) | j[i + 3];
        if (j[i + 1] == m) return {j.begin() + long(i), j.begin() + long(i + 2 + len)};
        if (j[i + 1] == 0xDA) break;  // the scan's data follows
        i += 2 + len;
    }
    return {};
}

int failures = 0;

void Expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
}

}  // namespace

int main() {
    const std::vector<unsigned char> good = Encode(256, 256);
    engine::Texture2D texture("t", 0, 0);
    std::string error;
    Expect(texture.LoadImage(good.data(), good.size(), &error), "the undamaged JPEG decodes");

    // A second frame header after the scan: the error comes while reading
    // to the end of the image, after every row was decoded.
    std::vector<unsigned char> twoFrames(good.begin(), good.end() - 2);
    const std::vector<unsigned char> sof = Segment(good, 0xC0);
    Expect(!sof.empty(), "the JPEG has a frame header");
    twoFrames.insert(twoFrames.end(), sof.begin(), sof.end());
    twoFrames.insert(twoFrames.end(), {0xFF, 0xD9});
    for (int i = 0; i < 20; ++i) {
        error.clear();
        Expect(!texture.LoadImage(twoFrames.data(), twoFrames.size(), &error), "two frame headers are refused");
    }
    Expect(error.rfind("JPEG: ", 0) == 0, "the refusal names the decoder");
    std::fprintf(stderr, "refused as: %s\n", error.c_str());
    return failures == 0 ? 0 : 1;
}
