#pragma once
// The asset kinds that bundles and shipped resources hold. Each is a plain
// engine object with its data; none draws anything (the engine is headless),
// but every value a loader, the UI toolkit or a test reads is real: decoded
// pixels, mesh arrays, font bytes, audio header values.

#include <cstdint>
#include <map>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Asset.h"
#include "engine/Bounds.h"
#include "engine/ByteColor.h"
#include "engine/Color.h"
#include "engine/DefaultInitAllocator.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/RenderTexture.h"
#include "engine/TextAsset.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace engine {

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4 };

const char* TextureFormatName(TextureFormat f);
bool TextureFormatFromName(std::string_view name, TextureFormat& out);
inline int BytesPerPixel(TextureFormat f) { return static_cast<int>(f); }

// Largest side a texture may have; larger images are refused.
inline constexpr int kMaxTextureSide = 16384;

class Texture2D : public Asset {
public:
    Texture2D(std::string name, int width, int height, TextureFormat format = TextureFormat::RGBA32);
    ~Texture2D() override;
    AssetKind GetKind() const override { return AssetKind::Texture; }
    Ref<Asset> Clone() const override;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    TextureFormat GetFormat() const { return m_format; }
    // Rows top to bottom, BytesPerPixel(format) bytes per pixel.
    const PixelBuffer& GetPixelData() const { return m_pixels; }
    // Replaces size, format and pixels; false when the sizes do not agree.
    bool SetPixelData(int width, int height, TextureFormat format, PixelBuffer pixels);
    // Pixels made elsewhere as a plain vector are copied (a PixelBuffer
    // takes the overload above).
    template <typename Alloc>
    bool SetPixelData(int width, int height, TextureFormat format, const std::vector<uint8_t, Alloc>& pixels) {
        return SetPixelData(width, height, format, PixelBuffer(pixels.begin(), pixels.end()));
    }
    ByteColor GetPixel32(int x, int y) const;

    // Fills the texture from PNG or JPEG bytes (size and format follow the
    // image: RGBA32 for images with alpha, else RGB24; grey becomes RGB24).
    // False with an error text for anything else; the texture is unchanged.
    bool LoadImage(const void* data, size_t size, std::string* error = nullptr);
    bool LoadImage(std::string_view bytes, std::string* error = nullptr) {
        return LoadImage(bytes.data(), bytes.size(), error);
    }

    // The pixels every texture of the process holds count against one
    // budget (default kPixelBudgetBytes): a texture made, loaded or copied
    // past it is refused (made empty) with a line saying so, and bundles
    // decode no image past what is left.
    static constexpr uint64_t kPixelBudgetBytes = uint64_t(1) << 30;
    static uint64_t PixelBytesInUse();
    static uint64_t PixelBudget();
    static void SetPixelBudget(uint64_t bytes);  // tests
    // What the budget has left: the budget less what the textures hold.
    static uint64_t PixelBytesLeft();

private:
    // Brings the process count in line with m_pixels.
    void Account();
    int m_width;
    int m_height;
    TextureFormat m_format;
    PixelBuffer m_pixels;
    size_t m_accounted = 0;
};

// Decodes PNG or JPEG bytes; thread-safe (no engine state). True with
// width, height, format and pixels set. An image that would decode to more
// than maxBytes is refused before its pixels are allocated.
bool DecodeImage(const void* data, size_t size, int& width, int& height, TextureFormat& format, PixelBuffer& pixels,
                 std::string& error, uint64_t maxBytes = std::numeric_limits<uint64_t>::max());

class Shader : public Asset {
public:
    Shader(std::string name, int renderQueue = 2000) : Asset(std::move(name)), m_renderQueue(renderQueue) {}
    AssetKind GetKind() const override { return AssetKind::Shader; }
    Ref<Asset> Clone() const override;
    int GetRenderQueue() const { return m_renderQueue; }
    // Property names the shader declares (informational).
    std::vector<std::string> properties;

    // The most recently added live shader of that name; else the engine's
    // built-in shader of that name (Mobile/Diffuse, Particles/Additive,
    // Particles/Alpha Blended and their "_Clip" variants, Screen/MotionBlur,
    // Hidden/MobileBloom); else none.
    static Ref<Shader> Find(std::string_view name);
    static bool IsBuiltin(std::string_view name);
    // Makes a shader findable by name (bundles add theirs when they load).
    static void Add(const Ref<Shader>& shader);
    static void ClearFindable();
    // True while Find can return this shader (the table holds it).
    static bool IsFindable(const Shader* shader);

private:
    int m_renderQueue;
};

// A property bag over a shader.
class Material : public Asset {
public:
    explicit Material(std::string name, Ref<Shader> shader = nullptr);
    AssetKind GetKind() const override { return AssetKind::Material; }
    Ref<Asset> Clone() const override;

    const Ref<Shader>& GetShader() const { return m_shader; }
    void SetShader(Ref<Shader> s) { m_shader = std::move(s); }
    // Its own value when set, else the shader's queue (2000 without a shader).
    int GetRenderQueue() const;
    void SetRenderQueue(int q) { m_renderQueue = q; }

    Ref<Texture2D> GetTexture(std::string_view name) const;
    void SetTexture(const std::string& name, Ref<Texture2D> t) { m_textures[name] = std::move(t); }
    Ref<Texture2D> GetMainTexture() const { return GetTexture("_MainTex"); }
    float GetFloat(std::string_view name) const;
    void SetFloat(const std::string& name, float v) { m_floats[name] = v; }
    Color GetColor(std::string_view name) const;
    void SetColor(const std::string& name, Color c) { m_colors[name] = c; }
    Vector4 GetVector(std::string_view name) const;
    void SetVector(const std::string& name, Vector4 v) { m_vectors[name] = v; }
    // Render textures bound by name (image passes sample them).
    Ref<RenderTexture> GetRenderTexture(std::string_view name) const;
    void SetRenderTexture(const std::string& name, Ref<RenderTexture> t) { m_renderTextures[name] = std::move(t); }
    const std::map<std::string, Vector4, std::less<>>& GetVectors() const { return m_vectors; }
    const std::map<std::string, Ref<RenderTexture>, std::less<>>& GetRenderTextures() const { return m_renderTextures; }
    bool HasProperty(std::string_view name) const;
    const std::map<std::string, Ref<Texture2D>, std::less<>>& GetTextures() const { return m_textures; }
    const std::map<std::string, float, std::less<>>& GetFloats() const { return m_floats; }
    const std::map<std::string, Color, std::less<>>& GetColors() const { return m_colors; }

private:
    Ref<Shader> m_shader;
    int m_renderQueue = -1;
    std::map<std::string, Ref<Texture2D>, std::less<>> m_textures;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, Vector4, std::less<>> m_vectors;
    std::map<std::string, Ref<RenderTexture>, std::less<>> m_renderTextures;
};

// Font-file bytes (TrueType / OpenType). The engine checks the table
// directory; the UI toolkit measures text with the bytes.
class Font : public Asset {
public:
    Font(std::string name, std::string bytes) : Asset(std::move(name)), m_bytes(std::move(bytes)) {}
    AssetKind GetKind() const override { return AssetKind::Font; }
    Ref<Asset> Clone() const override;
    const std::string& GetBytes() const { return m_bytes; }
    int GetTableCount() const;
    // What 3D text in this font draws with: made on first use (a text
    // shader on the transparent queue) unless one was set.
    const Ref<Material>& GetMaterial() const;
    void SetMaterial(Ref<Material> m) { m_material = std::move(m); }

    // True for bytes that start with a TrueType / OpenType / collection
    // header whose table directory lies inside the bytes.
    static bool IsFontData(std::string_view bytes, std::string* error = nullptr);

private:
    std::string m_bytes;
    mutable Ref<Material> m_material;
};

struct AudioInfo {
    int channels = 0;
    int frequency = 0;
    uint64_t samples = 0;  // per channel
    std::string format;    // "wav" or "ogg"
};

// Reads channels, frequency and length from a RIFF/WAVE or Ogg Vorbis file.
bool ReadAudioHeader(std::string_view bytes, AudioInfo& out, std::string& error);

class AudioClip : public Asset {
public:
    AudioClip(std::string name, std::string bytes, AudioInfo info)
        : Asset(std::move(name)), m_bytes(std::move(bytes)), m_info(std::move(info)) {}
    AssetKind GetKind() const override { return AssetKind::AudioClip; }
    Ref<Asset> Clone() const override;
    float GetLength() const { return m_info.frequency > 0 ? float(double(m_info.samples) / m_info.frequency) : 0.0f; }
    int GetChannels() const { return m_info.channels; }
    int GetFrequency() const { return m_info.frequency; }
    uint64_t GetSamples() const { return m_info.samples; }
    const std::string& GetFormat() const { return m_info.format; }
    const std::string& GetBytes() const { return m_bytes; }

private:
    std::string m_bytes;
    AudioInfo m_info;
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

class AnimationClip : public Asset {
public:
    explicit AnimationClip(std::string name) : Asset(std::move(name)) {}
    AssetKind GetKind() const override { return AssetKind::AnimationClip; }
    Ref<Asset> Clone() const override;
    float length = 0;
    float frameRate = 30;
    bool loop = false;
    // How playback goes on past the end: 0 the default, 1 once, 2 loop,
    // 4 ping-pong, 8 clamp forever. An animator's user may change it.
    int wrapMode = 0;
    std::vector<AnimationEvent> events;  // by time
};

struct BoneWeight {
    int32_t boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    friend bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

struct SubMeshDescriptor {
    int32_t indexStart = 0;
    int32_t indexCount = 0;
    friend bool operator==(const SubMeshDescriptor&, const SubMeshDescriptor&) = default;
};

class Mesh : public Asset {
public:
    explicit Mesh(std::string name) : Asset(std::move(name)) {}
    AssetKind GetKind() const override { return AssetKind::Mesh; }
    Ref<Asset> Clone() const override;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;   // empty or one per vertex
    std::vector<Vector2> uv;        // empty or one per vertex
    std::vector<Color> colors;      // empty or one per vertex
    std::vector<Vector4> tangents;  // empty or one per vertex; w is the bitangent's sign
    std::vector<int32_t> triangles;
    // Skinning: empty or one weight set per vertex, its indices into the
    // bind poses (one per bone of the renderer that draws the mesh).
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;
    // Ranges of `triangles` drawn with a material each; none means one
    // sub-mesh of every index (or none at all for a mesh without indices).
    std::vector<SubMeshDescriptor> subMeshes;

    int GetSubMeshCount() const {
        return subMeshes.empty() ? (triangles.empty() ? 0 : 1) : static_cast<int>(subMeshes.size());
    }
    // The index range of sub-mesh i: {start, count}; {0, 0} out of range.
    SubMeshDescriptor GetSubMesh(int i) const;
    // Empties every array (the mesh object itself stays).
    void Clear();
    Bounds GetBounds() const;
    // The box stored by RecalculateBounds (what a renderer culls with).
    Bounds bounds;
    // Smooth normals from the triangles (area-weighted face normals); a
    // vertex in no triangle gets (0, 0, 0).
    void RecalculateNormals();
    // Tangents from the triangles' uv directions, made orthogonal to the
    // normals; needs uv and normals for every vertex, else it clears them.
    void RecalculateTangents();
    void RecalculateBounds() { bounds = GetBounds(); }
    // Every array sized by the vertex count (or empty), every index inside
    // it, sub-meshes inside the indices and bone indices inside the bind poses.
    bool IsValid(std::string* error = nullptr) const;
};

// A typed bag of fields (character part tables, item data, ...), read by
// the subsystem that knows the type.
class DataAsset : public Asset {
public:
    DataAsset(std::string name, std::string type, nlohmann::json fields)
        : Asset(std::move(name)), m_type(std::move(type)), m_fields(std::move(fields)) {}
    AssetKind GetKind() const override { return AssetKind::Data; }
    Ref<Asset> Clone() const override;
    const std::string& GetType() const { return m_type; }
    const nlohmann::json& GetFields() const { return m_fields; }
    // The field's value, or null JSON when missing.
    const nlohmann::json& GetField(std::string_view name) const;
    // Fields that refer to other assets of the bundle (a mesh, a material),
    // by field name; none when the field holds no such reference.
    Ref<Object> GetReference(std::string_view name) const;
    void SetReference(const std::string& name, Ref<Object> target) { m_refs[name] = std::move(target); }
    const std::map<std::string, Ref<Object>, std::less<>>& GetReferences() const { return m_refs; }

private:
    std::string m_type;
    nlohmann::json m_fields;
    std::map<std::string, Ref<Object>, std::less<>> m_refs;
};

}  // namespace engine
