/*
 * Collects the text meshes under its object once, gives them a shared font and its material, and
 * then forwards text, colour and size to them. Awake does the collecting and the font; the setters
 * work on the kept list tms, so meshes added later are not reached until it is collected again.
 * Text and size go to the whole list, colour to the first mesh alone.
 */
#include "system/ui/text/CTextMeshSetValue.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/core/util/Util.h"

void CTextMeshSetValue::DeclareFields(engine::Fields<CTextMeshSetValue>& f) {
    f.Field("strFontName", &CTextMeshSetValue::strFontName)
        .Field("renderQueue", &CTextMeshSetValue::renderQueue)
        .Field("resetShadow", &CTextMeshSetValue::resetShadow);
}

using engine::Ref;
using engine::TextMesh;

void CTextMeshSetValue::Awake() {
    // A list set before Awake is kept, even an empty one.
    if (!tms) CollectMeshes();
    GetFont();
}

void CTextMeshSetValue::CollectMeshes() { tms = GetGameObject()->GetComponentsInChildren<TextMesh>(true); }

TextMesh* CTextMeshSetValue::First() const { return tms && !tms->empty() ? tms->front().get() : nullptr; }

void CTextMeshSetValue::GetFont() {
    if (strFontName.empty()) return;
    CLoader::CPoolManager* pool = CLoader::CPoolManager::GetInstance();
    Ref<engine::Object> kept = pool->GetDontDestroyObj(strFontName);
    // The cast gives null when the pool has nothing under this name or holds an object of another
    // type; the font is then loaded and put in the pool for the next user.
    Ref<engine::Font> font(dynamic_cast<engine::Font*>(kept.get()));
    if (!font) {
        font = engine::Resources::Load<engine::Font>("font/" + strFontName);
        if (!font) return;
        pool->CacheDontDestroyObj(strFontName, font.get());
    }
    if (tms)
        for (const Ref<TextMesh>& m : *tms)
            if (m) m->SetFont(font);
    const Ref<engine::Material>& material = font->GetMaterial();
    for (const Ref<engine::MeshRenderer>& r : GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
        r->SetSharedMaterial(material);
        // The material belongs to the font and is shared, so this queue also applies to other
        // renderers drawing with the same material.
        if (renderQueue > 0) material->SetRenderQueue(renderQueue);
    }
}

void CTextMeshSetValue::SetText(const std::string& text) {
    if (!tms) return;
    // Only the text itself shows markup; a shadow would show the tags.
    const bool markup = text.find('<') != std::string::npos && text.find('>') != std::string::npos;
    // For "<b>Hi</b>" the first mesh gets the string as it is and the shadows get the result of
    // Ckeditor. Text without both brackets goes to the meshes unchanged.
    const std::string plain = markup ? Util::Ckeditor(text) : text;
    for (size_t i = 0; i < tms->size(); ++i)
        if (const Ref<TextMesh>& m = (*tms)[i]) m->SetText(i == 0 ? text : plain);
}

std::optional<std::string> CTextMeshSetValue::GetText() const {
    TextMesh* m = First();
    if (!m) return std::nullopt;
    return m->GetText();
}

void CTextMeshSetValue::SetColorHex(const std::string& hex) {
    if (TextMesh* m = First()) m->SetColor(Util::HexToColor(hex));
}

void CTextMeshSetValue::SetColor(engine::Color color) {
    if (TextMesh* m = First()) m->SetColor(color);
}

void CTextMeshSetValue::SetFontSize(int fontSize, float characterSize) {
    if (!tms) return;
    for (const Ref<TextMesh>& m : *tms) {
        if (!m) continue;
        m->SetFontSize(fontSize);
        m->SetCharacterSize(characterSize);
    }
}

// Empty bounds stand for a missing mesh or renderer, so GetWidth and GetHeight then return 0.
engine::Bounds CTextMeshSetValue::FirstBounds() const {
    TextMesh* m = First();
    if (!m) return {};
    Ref<engine::MeshRenderer> r = m->GetComponent<engine::MeshRenderer>();
    return r ? r->GetBounds() : engine::Bounds();
}

float CTextMeshSetValue::GetWidth() const { return FirstBounds().size().x; }
float CTextMeshSetValue::GetHeight() const { return FirstBounds().size().y; }

void CTextMeshSetValue::SaveFont() {
    // Unlike Awake, this also collects again when the list is there but empty.
    if (!tms || tms->empty()) CollectMeshes();
}

void CTextMeshSetValue::ClearReference() {
    // Collects afresh first, so meshes added since the last time lose their font too; a list set
    // by a script is replaced.
    CollectMeshes();
    for (const Ref<TextMesh>& m : *tms) m->SetFont(nullptr);
    for (const Ref<engine::MeshRenderer>& r : GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>())
        r->SetSharedMaterial(nullptr);
}
