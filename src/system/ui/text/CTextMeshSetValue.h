#pragma once
// Drives a 3D text and its shadow copies: the first text mesh among its
// object and children is the text, the others its shadows. Markup goes to
// the text only; the shadows get it with the tags removed. Every mesh is
// given the font named by strFontName (kept alive in the pool once loaded).

#include <optional>
#include <string>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/TextMesh.h"
#include "engine/Vector2.h"

class CTextMeshSetValue : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CTextMeshSetValue>& f);

    using Meshes = std::vector<engine::Ref<engine::TextMesh>>;

    std::string strFontName = "ui_font_system";
    // None until collected (or set by a script).
    std::optional<Meshes> tms;
    // For the scripts; not read here.
    engine::Vector2 shadowOffset;
    bool resetShadow = false;
    // Above 0: the render queue given to the font's material.
    int renderQueue = 0;

    std::optional<std::string> GetText() const;
    void SetText(const std::string& text);
    void SetFontSize(int fontSize, float characterSize);
    void GetFont();
    void SetColorHex(const std::string& hex);
    void SetColor(engine::Color color);
    void SaveFont();
    void ClearReference();
    float GetWidth() const;
    float GetHeight() const;

protected:
    void Awake() override;

private:
    void CollectMeshes();
    engine::Bounds FirstBounds() const;
    engine::TextMesh* First() const;
};
