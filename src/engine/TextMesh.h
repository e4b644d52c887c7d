#pragma once
// Text placed in the 3D scene (names over heads, damage numbers). The text
// is laid out in its font at fontSize pixels, one pixel being
// characterSize / 10 units of the object's local space, and kept as a mesh
// of one quad per drawn character, placed so that the anchor point of the
// text's box lies at the object's origin. Lines break at "\n" only. With
// rich text on, the tags <b> <i> <color=..> <size=..> and their closing
// forms take no room; their styles are not drawn (nothing is drawn here).

#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};

class TextMesh : public Component {
public:
    // Used when fontSize is 0.
    static constexpr int kDefaultFontSize = 16;

    TextMesh();
    ~TextMesh() override;

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text);
    const Ref<Font>& GetFont() const { return m_font; }
    void SetFont(Ref<Font> font);
    int GetFontSize() const { return m_fontSize; }
    void SetFontSize(int size);
    float GetCharacterSize() const { return m_characterSize; }
    void SetCharacterSize(float size);
    Color GetColor() const { return m_color; }
    void SetColor(Color c);
    TextAnchor GetAnchor() const { return m_anchor; }
    void SetAnchor(TextAnchor a);
    bool GetRichText() const { return m_richText; }
    void SetRichText(bool on);

    // The laid-out text in local space (empty without a font or text).
    const Mesh& GetMesh();

    static void DeclareFields(Fields<TextMesh>& f);
    void CopyFrom(const Component& source) override;

private:
    struct Face;
    void Rebuild();

    std::string m_text;
    Ref<Font> m_font;
    int m_fontSize = 0;
    float m_characterSize = 1.0f;
    Color m_color = Color::white();
    TextAnchor m_anchor = TextAnchor::UpperLeft;
    bool m_richText = true;

    bool m_dirty = true;
    Ref<Mesh> m_mesh;
    std::unique_ptr<Face> m_face;  // opened for m_font
};

}  // namespace engine
