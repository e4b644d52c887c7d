/*
 * Turns encoded bytes into engine assets and implements how those assets are copied, looked up and
 * checked. Images pass through DecodeImage, which picks a decoder from the leading bytes, and
 * reach a texture once the whole decode has succeeded; audio and fonts have their headers read,
 * not their contents decoded. Textures share one global count of pixel bytes, which Account keeps
 * in step with each texture's buffer and which is compared with a budget before pixels are
 * allocated or taken over. Shaders share a mutex-guarded table that Shader::Find searches from
 * newest to oldest before it falls back to the built-in ones. Mesh tangents depend on normals, so
 * RecalculateNormals has to run before RecalculateTangents when the normals are missing or stale.
 */
#include "engine/Assets.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <mutex>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {

// A quarter of the largest square: a texture may have one side at the limit, but then the other
// can be at most a quarter of it. Widening before the multiplication keeps the product out of int
// range trouble.
constexpr uint64_t kMaxTexturePixels = uint64_t(kMaxTextureSide) * kMaxTextureSide / 4;

// Relaxed order is enough for both counters because no other memory is published through them.
std::atomic<uint64_t> g_pixelBytes{0};
std::atomic<uint64_t> g_pixelBudget{Texture2D::kPixelBudgetBytes};

// Refuses before allocating: the decoded size against what is left.
bool FitsBudget(uint64_t bytes, uint64_t maxBytes, std::string& error) {
    // A size equal to what is left still fits.
    if (bytes <= maxBytes) return true;
    error = "decoded, the image takes " + std::to_string(bytes) + " bytes, more than the " + std::to_string(maxBytes) +
            " its texture budget has left";
    return false;
}

// Each side is bounded before the two are multiplied, so the product cannot wrap. A zero side is
// refused here; callers that accept an empty texture test for that before they call.
bool SizeAllowed(uint64_t w, uint64_t h, std::string& error) {
    if (w == 0 || h == 0 || w > uint64_t(kMaxTextureSide) || h > uint64_t(kMaxTextureSide) ||
        w * h > kMaxTexturePixels) {
        error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " is outside the allowed range";
        return false;
    }
    return true;
}

// The outputs are written after the last step that can fail, so a refused PNG leaves the caller's
// values as they were.
bool DecodePng(const void* data, size_t size, int& width, int& height, TextureFormat& format, PixelBuffer& pixels,
               std::string& error, uint64_t maxBytes) {
    png_image image;
    // libpng's simplified API expects a zeroed struct with the version filled in before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    if (!SizeAllowed(image.width, image.height, error)) {
        png_image_free(&image);
        return false;
    }
    // A palette image is read as RGBA even when it is opaque, since its palette may carry
    // transparency. Other images without alpha, grey ones included, are expanded to RGB.
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::string budget;
    // PNG_IMAGE_SIZE depends on image.format, so the format has to be chosen first: 100x50 takes
    // 20000 bytes as RGBA but 15000 as RGB.
    if (!FitsBudget(PNG_IMAGE_SIZE(image), maxBytes, budget)) {
        error = "PNG: " + budget;
        png_image_free(&image);
        return false;
    }
    PixelBuffer out(PNG_IMAGE_SIZE(image), 0);
    // Stride 0 asks for tightly packed rows, the layout GetPixel32 indexes. No background colour
    // is passed because alpha is kept whenever the source has it. After success libpng has
    // released its state itself.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    format = alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    pixels = std::move(out);
    return true;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, and OnJpegError casts that
// pointer to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The pixel buffer lives here, in memory the library's calls may see,
    // not in a local: a local set after setjmp may read as its old value
    // once the error handler jumps back, and the buffer would leak.
    uint8_t* pixels;
};

// libjpeg does not expect error_exit to return, so this jumps back into DecodeJpeg. The message is
// formatted first, while the decoder state it is built from still exists.
void OnJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    err->mgr.format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings stay quiet

// Only trivially destructible locals live across the setjmp.
bool DecodeJpeg(const void* data, size_t size, int& width, int& height, TextureFormat& format, PixelBuffer& pixels,
                std::string& error, uint64_t maxBytes) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.emit_message = OnJpegMessage;
    err.message[0] = 0;
    err.pixels = nullptr;
    // The first pass returns 0 and goes on; a jump from OnJpegError returns 1 and enters this
    // branch. pixels is still null if the failure came before the allocation, and free accepts
    // that.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(err.pixels);
        error = std::string("JPEG: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The same limits as SizeAllowed, written into the fixed message buffer so that no string is
    // alive where a later jump would skip its destructor.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxTextureSide) ||
        info.image_height > unsigned(kMaxTextureSide) ||
        uint64_t(info.image_width) * info.image_height > kMaxTexturePixels) {
        std::snprintf(err.message, sizeof err.message, "image size %ux%u is outside the allowed range",
                      info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        error = std::string("JPEG: ") + err.message;
        return false;
    }
    // Output is RGB whatever the source holds, hence three bytes per pixel: 1000x500 needs 1500000
    // bytes. Checked before the decoder starts and before the buffer is allocated.
    if (uint64_t(info.image_width) * info.image_height * 3 > maxBytes) {
        std::snprintf(err.message, sizeof err.message,
                      "decoded, the image takes %llu bytes, more than the %llu its texture budget has left",
                      static_cast<unsigned long long>(uint64_t(info.image_width) * info.image_height * 3),
                      static_cast<unsigned long long>(maxBytes));
        jpeg_destroy_decompress(&info);
        error = std::string("JPEG: ") + err.message;
        return false;
    }
    // Has to be set after the header is read, which fills in a default, and before decompression
    // starts. A colour space the library cannot convert to RGB ends in the error handler.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // output_width and output_height are valid once jpeg_start_decompress has run.
    const size_t stride = size_t(info.output_width) * 3;
    err.pixels = static_cast<uint8_t*>(std::malloc(stride * info.output_height));
    if (!err.pixels) {
        jpeg_destroy_decompress(&info);
        error = "JPEG: out of memory";
        return false;
    }
    // jpeg_read_scanlines advances output_scanline itself, so the row address is worked out afresh
    // on each turn and the loop needs no counter.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = err.pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    jpeg_destroy_decompress(&info);
    // No library call follows the destroy above, so a jump can no longer happen and the copy into
    // the caller's buffer may use ordinary C++ objects.
    pixels.assign(err.pixels, err.pixels + stride * size_t(height));
    std::free(err.pixels);
    format = TextureFormat::RGB24;
    return true;
}

// These readers put values together byte by byte, so neither the alignment of the pointer nor the
// byte order of the machine matters. They check no bounds: the caller must know that the bytes
// exist.
uint16_t U16BE(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t U32BE(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t U16LE(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t U64LE(const uint8_t* p) { return uint64_t(U32LE(p)) | uint64_t(U32LE(p + 4)) << 32; }

// Walks the chunks until it meets the data chunk and works out the length from that chunk's size.
// The caller has already matched the 12 header bytes skipped here.
bool ReadWav(const uint8_t* p, size_t n, AudioInfo& out, std::string& error) {
    // RIFF <size> WAVE, then chunks; fmt before data.
    size_t pos = 12;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    while (pos + 8 <= n) {
        const uint8_t* c = p + pos;
        uint32_t len = U32LE(c + 4);
        if (std::memcmp(c, "fmt ", 4) == 0) {
            // Offsets below count from the chunk start, including its 8-byte header, so c + 10 is
            // the third byte of the format body. A short chunk ends the walk and is reported after
            // the loop.
            if (len < 16 || pos + 8 + 16 > n) break;
            channels = U16LE(c + 10);
            rate = int(U32LE(c + 12));
            blockAlign = U16LE(c + 20);
            bits = U16LE(c + 22);
        } else if (std::memcmp(c, "data", 4) == 0) {
            // The rate was read as unsigned and cast to int, so a value above the int range shows
            // up negative and is refused here too.
            if (channels <= 0 || rate <= 0 || blockAlign <= 0) {
                error = "WAV: no valid 'fmt ' chunk before the data";
                return false;
            }
            // A data chunk longer than the file is a truncated file.
            if (uint64_t(len) > n - pos - 8) {
                error = "WAV: the data chunk runs past the end of the file";
                return false;
            }
            out.channels = channels;
            out.frequency = rate;
            // blockAlign covers one sample of every channel, so this counts samples per channel:
            // 176400 bytes at 4 bytes per block give 44100.
            out.samples = len / uint32_t(blockAlign);
            out.format = "wav";
            (void)bits;
            return true;
        }
        // Chunks are padded to an even length that the size field leaves out: a length of 5 moves
        // on by 8 + 5 + 1 = 14 bytes.
        pos += 8 + uint64_t(len) + (len & 1);
    }
    error = channels ? "WAV: no data chunk" : "WAV: no 'fmt ' chunk";
    return false;
}

// Takes channels and rate from the first page, then searches backwards for the stream's end
// position, without decoding any audio.
bool ReadOgg(const uint8_t* p, size_t n, AudioInfo& out, std::string& error) {
    // First page: one packet "\x01vorbis", version, channels, rate.
    if (n < 27) {
        error = "Ogg: truncated page";
        return false;
    }
    // The fixed page header is 27 bytes and its last byte counts the one-byte segment entries
    // after it. With one segment the packet starts at 28.
    size_t segs = p[26];
    size_t body = 27 + segs;
    // The fields read below end at id + 15, so 16 bytes of the packet must be present.
    if (body + 16 > n) {
        error = "Ogg: truncated first page";
        return false;
    }
    const uint8_t* id = p + body;
    if (std::memcmp(id, "\x01vorbis", 7) != 0) {
        error = "Ogg: the first packet is not a Vorbis identification header";
        return false;
    }
    int channels = id[11];
    uint32_t rate = U32LE(id + 12);
    // The upper limit also keeps the later cast of the rate to int in range.
    if (channels == 0 || rate == 0 || rate > 768000) {
        error = "Ogg: bad channel count or sample rate";
        return false;
    }
    // The serial number ties a page to its stream, so a page of another stream in the same file
    // cannot set the length.
    uint32_t serial = U32LE(p + 14);
    // The length is the granule position of the stream's last page.
    uint64_t granule = 0;
    // Starts at the last offset where a whole page header fits and goes down to 0: with n = 100 it
    // tries 73 first. The check for n < 27 above keeps the start value from wrapping.
    for (size_t i = n - 27 + 1; i-- > 0;) {
        if (p[i] == 'O' && std::memcmp(p + i, "OggS", 4) == 0 && U32LE(p + i + 14) == serial) {
            uint64_t g = U64LE(p + i + 6);
            // All bits set means that no packet ends on that page, so it gives no position and the
            // search continues with earlier pages.
            if (g != std::numeric_limits<uint64_t>::max()) {
                granule = g;
                break;
            }
        }
    }
    out.channels = channels;
    out.frequency = int(rate);
    out.samples = granule;
    out.format = "ogg";
    return true;
}

// The order of shaders matters: on equal names the one added last is found. listening records that
// the engine reset listener has been registered.
struct ShaderTable {
    std::mutex mutex;
    std::vector<Ref<Shader>> shaders;
    bool listening = false;
};
// A function-local static is built on first use, so the table is ready even if another static
// initializer asks for it.
ShaderTable& Shaders() {
    static ShaderTable t;
    return t;
}

}  // namespace

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Template:
            return "Template";
        case AssetKind::Texture:
            return "Texture";
        case AssetKind::Shader:
            return "Shader";
        case AssetKind::Material:
            return "Material";
        case AssetKind::Font:
            return "Font";
        case AssetKind::AudioClip:
            return "AudioClip";
        case AssetKind::AnimationClip:
            return "AnimationClip";
        case AssetKind::Text:
            return "TextAsset";
        case AssetKind::Mesh:
            return "Mesh";
        case AssetKind::Data:
            return "DataAsset";
    }
    return "?";
}

// Compares against AssetKindName so the spellings live in one place; a new kind must be added to
// this list as well, or it is not found by name. out is left alone when nothing matches.
bool AssetKindFromName(const std::string& name, AssetKind& out) {
    for (AssetKind k :
         {AssetKind::Template, AssetKind::Texture, AssetKind::Shader, AssetKind::Material, AssetKind::Font,
          AssetKind::AudioClip, AssetKind::AnimationClip, AssetKind::Text, AssetKind::Mesh, AssetKind::Data}) {
        if (name == AssetKindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

// Game objects are copied through Instantiate and assets through their own Clone. Other objects,
// such as an AssetBundle, give none.
Ref<Object> CopyAsset(Object* original) {
    if (!original || original->IsDestroyed()) return nullptr;
    if (auto* go = dynamic_cast<GameObject*>(original)) return Ref<Object>(GameObject::Instantiate(go).get());
    if (auto* a = dynamic_cast<Asset*>(original)) return Ref<Object>(a->Clone().get());
    return nullptr;
}

const char* TextureFormatName(TextureFormat f) {
    switch (f) {
        case TextureFormat::Alpha8:
            return "Alpha8";
        case TextureFormat::RGB24:
            return "RGB24";
        case TextureFormat::RGBA32:
            return "RGBA32";
    }
    return "?";
}

// The match is exact and case-sensitive, and out keeps its value on failure.
bool TextureFormatFromName(std::string_view name, TextureFormat& out) {
    for (TextureFormat f : {TextureFormat::Alpha8, TextureFormat::RGB24, TextureFormat::RGBA32}) {
        if (name == TextureFormatName(f)) {
            out = f;
            return true;
        }
    }
    return false;
}

// The content decides, not a file name. Each size test comes before the bytes are looked at, so
// short input falls through to the error.
bool DecodeImage(const void* data, size_t size, int& width, int& height, TextureFormat& format, PixelBuffer& pixels,
                 std::string& error, uint64_t maxBytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (size >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return DecodePng(data, size, width, height, format, pixels, error, maxBytes);
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return DecodeJpeg(data, size, width, height, format, pixels, error, maxBytes);
    error = "the bytes are neither PNG nor JPEG";
    return false;
}

// A size that is not allowed or does not fit the budget gives an empty texture and an error line,
// not a failure, so callers that need the pixels must check the size afterwards. Negative sides
// count as 0.
Texture2D::Texture2D(std::string name, int width, int height, TextureFormat format)
    : Asset(std::move(name)), m_width(std::max(0, width)), m_height(std::max(0, height)), m_format(format) {
    std::string error;
    if (m_width && m_height && !SizeAllowed(uint64_t(m_width), uint64_t(m_height), error)) {
        Log::Error("Texture2D '" + GetName() + "': " + error + "; made empty");
        m_width = m_height = 0;
    }
    // Computed in 64 bits and checked before allocating: 256x256 in RGBA32 asks for 262144 bytes.
    const uint64_t bytes = uint64_t(m_width) * uint64_t(m_height) * uint64_t(BytesPerPixel(format));
    if (bytes > PixelBytesLeft()) {
        Log::Error("Texture2D '" + GetName() + "': its " + std::to_string(bytes) + " bytes of pixels would pass the " +
                   std::to_string(PixelBudget()) + " bytes every texture may hold together; made empty");
        m_width = m_height = 0;
    }
    m_pixels.assign(size_t(m_width) * size_t(m_height) * size_t(BytesPerPixel(format)), 0);
    Account();
}

Texture2D::~Texture2D() {
    // With the buffer empty, Account gives back everything this texture had counted.
    m_pixels.clear();
    Account();
}

uint64_t Texture2D::PixelBytesInUse() { return g_pixelBytes.load(std::memory_order_relaxed); }
uint64_t Texture2D::PixelBudget() { return g_pixelBudget.load(std::memory_order_relaxed); }
void Texture2D::SetPixelBudget(uint64_t bytes) { g_pixelBudget.store(bytes, std::memory_order_relaxed); }
uint64_t Texture2D::PixelBytesLeft() {
    const uint64_t used = PixelBytesInUse(), budget = PixelBudget();
    // The budget can be set below what is already in use; then nothing is left, where a plain
    // subtraction would wrap to a huge number.
    return used >= budget ? 0 : budget - used;
}

// Must run after each change to the size of m_pixels. It moves the global count by the difference
// since the last call: going from 100 to 40 bytes subtracts 60. The two branches keep the unsigned
// difference from wrapping.
void Texture2D::Account() {
    const size_t now = m_pixels.size();
    if (now >= m_accounted)
        g_pixelBytes.fetch_add(now - m_accounted, std::memory_order_relaxed);
    else
        g_pixelBytes.fetch_sub(m_accounted - now, std::memory_order_relaxed);
    m_accounted = now;
}

Ref<Asset> Texture2D::Clone() const {
    // Starts at 0x0 so the constructor neither allocates nor counts pixels that would be replaced
    // at once. If the budget refuses the copy, the caller still gets a texture, but an empty one.
    Ref<Texture2D> t = MakeRef<Texture2D>(GetName(), 0, 0, m_format);
    if (m_pixels.size() > PixelBytesLeft()) {
        Log::Error("Texture2D '" + GetName() + "': a copy of its " + std::to_string(m_pixels.size()) +
                   " bytes of pixels would pass the " + std::to_string(PixelBudget()) +
                   " bytes every texture may hold together; the copy is empty");
        return t;
    }
    t->m_width = m_width;
    t->m_height = m_height;
    t->m_pixels = m_pixels;
    t->Account();
    return t;
}

// All checks come before the first assignment, so false means the texture is unchanged. The buffer
// must hold exactly width * height * bytes per pixel.
bool Texture2D::SetPixelData(int width, int height, TextureFormat format, PixelBuffer pixels) {
    std::string error;
    if (width < 0 || height < 0 || ((width || height) && !SizeAllowed(uint64_t(width), uint64_t(height), error)))
        return false;
    if (pixels.size() != size_t(width) * size_t(height) * size_t(BytesPerPixel(format))) return false;
    // Only growth is charged: replacing 100 bytes with 150 needs 50 left, and a smaller or equal
    // buffer passes even with the budget used up.
    if (pixels.size() > m_pixels.size() && pixels.size() - m_pixels.size() > PixelBytesLeft()) return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels = std::move(pixels);
    Account();
    return true;
}

ByteColor Texture2D::GetPixel32(int x, int y) const {
    // Without this the clamps below would get an upper bound of -1, which std::clamp does not
    // allow.
    if (m_width == 0 || m_height == 0) return {};
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    // Rows are packed without padding: at width 4 in RGB24, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 3 = 27.
    const uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * size_t(BytesPerPixel(m_format));
    switch (m_format) {
        case TextureFormat::Alpha8:
            return {255, 255, 255, p[0]};
        case TextureFormat::RGB24:
            return {p[0], p[1], p[2], 255};
        case TextureFormat::RGBA32:
            return {p[0], p[1], p[2], p[3]};
    }
    return {};
}

// Decodes into locals and takes them over on success, so a bad image leaves the old picture in
// place.
bool Texture2D::LoadImage(const void* data, size_t size, std::string* error) {
    int w = 0, h = 0;
    TextureFormat f = TextureFormat::RGBA32;
    PixelBuffer px;
    std::string err;
    // Its own pixels are given back when the new ones take their place.
    if (!data || !DecodeImage(data, size, w, h, f, px, err, PixelBytesLeft() + m_pixels.size())) {
        if (error) *error = data ? err : "no image bytes";
        return false;
    }
    m_width = w;
    m_height = h;
    m_format = f;
    m_pixels = std::move(px);
    Account();
    return true;
}

// The copy is not added to the shader table, so Find does not return it until someone calls Add.
Ref<Asset> Shader::Clone() const {
    Ref<Shader> s = MakeRef<Shader>(GetName(), m_renderQueue);
    s->properties = properties;
    return s;
}

namespace {

// Shaders the engine itself provides: scene, effect and avatar data name
// them, and a material must find them without a bundle having registered them.
struct BuiltinShader {
    const char* name;
    int renderQueue;
    std::initializer_list<const char*> properties;
};
const BuiltinShader kBuiltinShaders[] = {
    {"Mobile/Diffuse", 2000, {"_Color", "_MainTex"}},
    {"Diffuse", 2000, {"_Color", "_MainTex"}},
    {"Unlit/Texture", 2000, {"_Color", "_MainTex"}},
    {"Unlit/Transparent", 3000, {"_Color", "_MainTex"}},
    {"Particles/Additive", 3000, {"_MainTex", "_TintColor"}},
    {"Particles/Alpha Blended", 3000, {"_MainTex", "_TintColor"}},
    // Variants that cut particles outside a band of y (scroll panels).
    {"Particles/Additive_Clip", 3000, {"_MainTex", "_TintColor", "_MinY", "_MaxY"}},
    {"Particles/Alpha Blended_Clip", 3000, {"_MainTex", "_TintColor", "_MinY", "_MaxY"}},
    {"Screen/MotionBlur", 2000, {"_MainTex", "_AccumOrig"}},
    {"Hidden/MobileBloom", 2000, {"_MainTex", "_Bloom"}},
};

}  // namespace

// The lock ends with the inner block because Add, called further down, takes the same
// non-recursive mutex and would deadlock.
Ref<Shader> Shader::Find(std::string_view name) {
    auto& t = Shaders();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        // Entries whose shader is gone read as none and must be dropped before the loop below
        // dereferences them.
        std::erase_if(t.shaders, [](const Ref<Shader>& s) { return !s; });
        for (auto it = t.shaders.rbegin(); it != t.shaders.rend(); ++it) {
            if ((*it)->GetName() == name) return *it;
        }
    }
    // A built-in one is made when first asked for; a bundle's shader of the
    // same name, added later, wins.
    for (const BuiltinShader& b : kBuiltinShaders) {
        if (name != b.name) continue;
        Ref<Shader> s = MakeRef<Shader>(b.name, b.renderQueue);
        for (const char* p : b.properties) s->properties.emplace_back(p);
        // Registering it makes later calls return this same object until the table is cleared.
        Add(s);
        return s;
    }
    return nullptr;
}

// Goes by name alone, so it is also true for a bundle's shader that shares a built-in name.
bool Shader::IsBuiltin(std::string_view name) {
    return std::any_of(std::begin(kBuiltinShaders), std::end(kBuiltinShaders),
                       [name](const BuiltinShader& b) { return name == b.name; });
}

void Shader::Add(const Ref<Shader>& shader) {
    if (!shader) return;
    auto& t = Shaders();
    bool listen = false;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        t.shaders.push_back(shader);
        // exchange returns the old flag, so just the first caller sees false and registers the
        // listener. ClearFindable leaves the flag set, which prevents a second registration after
        // a reset.
        listen = !std::exchange(t.listening, true);
    }
    // Done after the lock is released, so the table's mutex is not held while calling into the
    // engine.
    if (listen) Engine::Instance().AddResetListener([] { Shader::ClearFindable(); });
}

bool Shader::IsFindable(const Shader* shader) {
    auto& t = Shaders();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Compares addresses, not names: a clone with the same name does not count as findable.
    return std::any_of(t.shaders.begin(), t.shaders.end(),
                       [shader](const Ref<Shader>& s) { return s.raw() == shader; });
}

void Shader::ClearFindable() {
    auto& t = Shaders();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.shaders.clear();
}

Material::Material(std::string name, Ref<Shader> shader) : Asset(std::move(name)), m_shader(std::move(shader)) {}

// Textures, render textures and the shader are held by reference, so the copy shares them with the
// original; floats, colors and vectors become its own.
Ref<Asset> Material::Clone() const {
    Ref<Material> m = MakeRef<Material>(GetName(), m_shader);
    m->m_renderQueue = m_renderQueue;
    m->m_textures = m_textures;
    m->m_floats = m_floats;
    m->m_colors = m_colors;
    m->m_vectors = m_vectors;
    m->m_renderTextures = m_renderTextures;
    return m;
}

int Material::GetRenderQueue() const {
    // A negative queue means the material sets none and the shader's applies; 0 is a real
    // override.
    if (m_renderQueue >= 0) return m_renderQueue;
    return m_shader ? m_shader->GetRenderQueue() : 2000;
}

Ref<Texture2D> Material::GetTexture(std::string_view name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

// A missing name reads as zero, just like a stored zero; HasProperty tells the two apart.
float Material::GetFloat(std::string_view name) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

Color Material::GetColor(std::string_view name) const {
    auto it = m_colors.find(name);
    return it == m_colors.end() ? Color{0, 0, 0, 0} : it->second;
}

Vector4 Material::GetVector(std::string_view name) const {
    auto it = m_vectors.find(name);
    return it == m_vectors.end() ? Vector4() : it->second;
}

Ref<RenderTexture> Material::GetRenderTexture(std::string_view name) const {
    auto it = m_renderTextures.find(name);
    return it == m_renderTextures.end() ? nullptr : it->second;
}

// Looks at values set on this material, not at the property names its shader lists.
bool Material::HasProperty(std::string_view name) const {
    return m_textures.count(name) || m_floats.count(name) || m_colors.count(name) || m_vectors.count(name) ||
           m_renderTextures.count(name);
}

Ref<Asset> Font::Clone() const { return MakeRef<Font>(GetName(), m_bytes); }

const Ref<Material>& Font::GetMaterial() const {
    // Made on the first call and then kept, so callers share one material per font. Its shader is
    // not added to the table, so Shader::Find does not see it.
    if (!m_material) m_material = MakeRef<Material>(GetName() + " Material", MakeRef<Shader>("Text Shader", 3000));
    return m_material;
}

// Checks that the header and table directory are well formed and that each table lies inside the
// data; the contents of the tables are not examined.
bool Font::IsFontData(std::string_view bytes, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size();
    if (n < 12) return fail("font: shorter than a font header");
    uint32_t tag = U32BE(p);
    size_t dir = 0;
    if (tag == 0x74746366u) {  // "ttcf": a collection, check its first font
        uint32_t count = U32BE(p + 8);
        // The count ends at byte 12, which the first size check covers; the offset read next needs
        // bytes 12 to 15, hence the test for 16.
        if (count == 0 || n < 16) return fail("font: empty collection");
        dir = U32BE(p + 12);
        if (dir + 12 > n) return fail("font: collection offset outside the file");
        tag = U32BE(p + dir);
    }
    if (tag != 0x00010000u && tag != 0x4F54544Fu && tag != 0x74727565u)
        return fail("font: not a TrueType or OpenType file");
    uint16_t tables = U16BE(p + dir + 4);
    if (tables == 0) return fail("font: no tables");
    // The directory is 12 bytes plus 16 per table: 10 tables in a single font need at least 172
    // bytes.
    if (dir + 12 + size_t(tables) * 16 > n) return fail("font: table directory runs past the end");
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* rec = p + dir + 12 + i * 16;
        // Table offsets count from the start of the file, also inside a collection, so dir is not
        // added. The 64-bit sum of two 32-bit values cannot wrap.
        uint64_t off = U32BE(rec + 8), len = U32BE(rec + 12);
        if (off + len > n) return fail("font: a table lies outside the file");
    }
    return true;
}

int Font::GetTableCount() const {
    // Repeats the full check so that the unchecked reads below stay in range; for a collection the
    // count is that of its first font.
    if (!IsFontData(m_bytes)) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(m_bytes.data());
    size_t dir = U32BE(p) == 0x74746366u ? U32BE(p + 12) : 0;
    return U16BE(p + dir + 4);
}

bool ReadAudioHeader(std::string_view bytes, AudioInfo& out, std::string& error) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size();
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0)
        return ReadWav(p, n, out, error);
    if (n >= 4 && std::memcmp(p, "OggS", 4) == 0) return ReadOgg(p, n, out, error);
    error = "audio: neither RIFF/WAVE nor Ogg Vorbis";
    return false;
}

Ref<Asset> AudioClip::Clone() const { return MakeRef<AudioClip>(GetName(), m_bytes, m_info); }

Ref<Asset> AnimationClip::Clone() const {
    Ref<AnimationClip> c = MakeRef<AnimationClip>(GetName());
    c->length = length;
    c->frameRate = frameRate;
    c->loop = loop;
    c->wrapMode = wrapMode;
    c->events = events;
    return c;
}

// Copies field by field, so a field added to Mesh must be added here, and in Clear as well.
Ref<Asset> Mesh::Clone() const {
    Ref<Mesh> m = MakeRef<Mesh>(GetName());
    m->vertices = vertices;
    m->normals = normals;
    m->uv = uv;
    m->colors = colors;
    m->tangents = tangents;
    m->triangles = triangles;
    m->bounds = bounds;
    m->boneWeights = boneWeights;
    m->bindposes = bindposes;
    m->subMeshes = subMeshes;
    return m;
}

SubMeshDescriptor Mesh::GetSubMesh(int i) const {
    if (i < 0 || i >= GetSubMeshCount()) return {};
    // Without a sub-mesh list, one range covers all indexes: 12 of them give {0, 12}.
    if (subMeshes.empty()) return {0, static_cast<int32_t>(triangles.size())};
    return subMeshes[static_cast<size_t>(i)];
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    tangents.clear();
    triangles.clear();
    bounds = Bounds();
    boneWeights.clear();
    bindposes.clear();
    subMeshes.clear();
}

// Computed from the vertices on each call; the stored bounds field is not read.
Bounds Mesh::GetBounds() const {
    Bounds b;
    if (vertices.empty()) return b;
    // Starting from the first vertex and not from zero keeps the origin out of the box of a mesh
    // that lies away from it.
    Vector3 mn = vertices[0], mx = vertices[0];
    for (const Vector3& v : vertices) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
    b.SetMinMax(mn, mx);
    return b;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3());
    const size_t n = vertices.size();
    // Writing the test as i + 2 < size avoids wrapping on an empty list and skips an incomplete
    // last triangle.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto a = size_t(triangles[i]), b = size_t(triangles[i + 1]), c = size_t(triangles[i + 2]);
        // A negative index turns into a huge size_t, so this one comparison rejects both ends of
        // the range.
        if (a >= n || b >= n || c >= n) continue;
        // The cross product's length is twice the area: larger faces weigh more.
        const Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] = normals[a] + face;
        normals[b] = normals[b] + face;
        normals[c] = normals[c] + face;
    }
    for (Vector3& v : normals) v = v.normalized();
}

// Needs one uv and one normal per vertex and clears the tangents otherwise. Each face adds its uv
// directions to its three corners, and the sums are then turned into one tangent per vertex.
void Mesh::RecalculateTangents() {
    const size_t n = vertices.size();
    if (uv.size() != n || normals.size() != n) {
        tangents.clear();
        return;
    }
    std::vector<Vector3> tan(n), bit(n);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto a = size_t(triangles[i]), b = size_t(triangles[i + 1]), c = size_t(triangles[i + 2]);
        if (a >= n || b >= n || c >= n) continue;
        const Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
        const float s1 = uv[b].x - uv[a].x, t1 = uv[b].y - uv[a].y;
        const float s2 = uv[c].x - uv[a].x, t2 = uv[c].y - uv[a].y;
        // The determinant for solving e1 = s1*T + t1*B and e2 = s2*T + t2*B. With uv edges (1, 0)
        // and (0, 1) it is 1, and T and B come out as e1 and e2.
        const float det = s1 * t2 - s2 * t1;
        if (det == 0) continue;  // degenerate uv: the face gives no direction
        const float r = 1.0f / det;
        const Vector3 sdir = (e1 * t2 - e2 * t1) * r, tdir = (e2 * s1 - e1 * s2) * r;
        for (size_t v : {a, b, c}) {
            tan[v] = tan[v] + sdir;
            bit[v] = bit[v] + tdir;
        }
    }
    tangents.resize(n);
    for (size_t v = 0; v < n; ++v) {
        const Vector3 nm = normals[v];
        // Removes the part of the summed direction that lies along the normal, leaving a tangent
        // perpendicular to it. This relies on the normal having unit length.
        const Vector3 t = (tan[v] - nm * Vector3::Dot(nm, tan[v])).normalized();
        // w records the handedness: -1 where the uv mapping is mirrored, so the bitangent can be
        // rebuilt as Cross(normal, tangent) * w.
        const float w = Vector3::Dot(Vector3::Cross(nm, t), bit[v]) < 0 ? -1.0f : 1.0f;
        tangents[v] = Vector4(t.x, t.y, t.z, w);
    }
}

// Per-vertex arrays may be empty, but if present they need one entry per vertex. Stops at the
// first problem; error may be null.
bool Mesh::IsValid(std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) return fail("mesh: normals do not match the vertex count");
    if (!uv.empty() && uv.size() != n) return fail("mesh: uv do not match the vertex count");
    if (!colors.empty() && colors.size() != n) return fail("mesh: colors do not match the vertex count");
    if (!tangents.empty() && tangents.size() != n) return fail("mesh: tangents do not match the vertex count");
    if (triangles.size() % 3 != 0) return fail("mesh: the triangle index count is not a multiple of 3");
    for (int32_t i : triangles) {
        if (i < 0 || size_t(i) >= n) return fail("mesh: a triangle index is outside the vertices");
    }
    if (!boneWeights.empty() && boneWeights.size() != n)
        return fail("mesh: bone weights do not match the vertex count");
    const auto bones = static_cast<int64_t>(bindposes.size());
    for (const BoneWeight& w : boneWeights) {
        for (int32_t b : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3}) {
            // Index 0 passes even without bind poses. With 3 bind poses 0 to 2 pass and 3 fails;
            // with none, 0 is the one index accepted.
            if (b < 0 || (b > 0 && b >= bones)) return fail("mesh: a bone index is outside the bind poses");
        }
    }
    for (const SubMeshDescriptor& d : subMeshes) {
        // The sum is taken in 64 bits so two large values cannot overflow. Of 12 indexes, start 6
        // with count 6 fits, while start 9 with count 6 does not.
        if (d.indexStart < 0 || d.indexCount < 0 || d.indexCount % 3 != 0 ||
            int64_t(d.indexStart) + d.indexCount > int64_t(triangles.size()))
            return fail("mesh: a sub-mesh lies outside the triangle indexes");
    }
    return true;
}

Ref<Asset> DataAsset::Clone() const {
    Ref<DataAsset> d = MakeRef<DataAsset>(GetName(), m_type, m_fields);
    // The constructor takes no references, so they are copied separately; both assets then refer
    // to the same objects.
    d->m_refs = m_refs;
    return d;
}

Ref<Object> DataAsset::GetReference(std::string_view name) const {
    auto it = m_refs.find(name);
    return it == m_refs.end() ? nullptr : it->second;
}

const nlohmann::json& DataAsset::GetField(std::string_view name) const {
    // One shared null value stands in for a missing field, so the returned reference stays valid.
    // Callers cannot tell a missing field from one that is stored as null.
    static const nlohmann::json none;
    if (!m_fields.is_object()) return none;
    auto it = m_fields.find(name);
    return it == m_fields.end() ? none : *it;
}

}  // namespace engine
