/*
 * Runs the loading bar, one view at a time: creates it by name, passes progress to its component,
 * and sets the tip text and background picture, singly or in a timed cycle. m_uiName ties the
 * calls together: it is set on creation, used for each lookup and cleared on close, and without it
 * the picture and text calls do nothing. m_lastProgress keeps the computed progress from running
 * backwards. Pictures of the shipped load type are read and decoded here; others are left to the
 * texture widget.
 */
#include "system/launcher/screens/CLoadSlider.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/Application.h"
#include "engine/Assets.h"
#include "system/core/log/DB.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/archive/SafeName.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/render/PixelTexture.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UITexture.h"

std::shared_ptr<CLoadSlider> CLoadSlider::g_instance;

namespace {

std::shared_ptr<CMonUIManager> Views() { return CMonUIManager::getInstance(); }

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives none, while an empty file gives an empty string.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture file decoded into the toolkit's pixels, or none.
engine::Ref<toolkit::PixelTexture> DecodePicture(const std::string& name, const std::string& bytes) {
    int width = 0, height = 0;
    engine::TextureFormat format{};
    engine::PixelBuffer pixels;
    std::string error;
    if (!engine::DecodeImage(bytes.data(), bytes.size(), width, height, format, pixels, error)) return nullptr;
    engine::Ref<toolkit::PixelTexture> tex = toolkit::PixelTexture::Create(name, width, height);
    const int bpp = engine::BytesPerPixel(format);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // Bytes run row by row: with width 4 and 4 bytes per pixel, x 2 in row 1 starts at (4
            // + 2) * 4 = 24. The cast makes the product size_t, so large pictures do not overflow
            // int.
            const uint8_t* p = &pixels[(static_cast<size_t>(row) * width + x) * bpp];
            // A one-byte pixel is used as alpha over white; a pixel without a fourth byte is
            // opaque.
            engine::Color c =
                bpp == 1 ? engine::Color{1, 1, 1, p[0] / 255.0f}
                         : engine::Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, bpp == 4 ? p[3] / 255.0f : 1.0f};
            tex->SetPixel(x, height - 1 - row, c);  // decoded rows run top first
        }
    }
    return tex;
}

// Load type 2: "texture/<name>.jpg", else ".png", in the read-only folder.
engine::Ref<toolkit::PixelTexture> ShippedPicture(const std::string& name) {
    // Checked before the name becomes part of a path.
    if (!SafeName::IsConfined(name)) return nullptr;
    const std::string base = engine::Application::GetStreamingAssetsPath() + "/texture/" + name;
    for (const char* ext : {".jpg", ".png"}) {
        if (std::optional<std::string> bytes = ReadFile(base + ext)) {
            // A ".jpg" that is there but cannot be decoded does not end the search; the ".png" is
            // tried next.
            if (engine::Ref<toolkit::PixelTexture> tex = DecodePicture(name, *bytes)) return tex;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<CLoadSlider> CLoadSlider::Instance() {
    // The object must be owned by a shared_ptr, because SetLoopPlayTexture takes a weak_from_this,
    // which would be empty otherwise.
    if (!g_instance) g_instance = std::make_shared<CLoadSlider>();
    return g_instance;
}

engine::Ref<engine::GameObject> CLoadSlider::View() const {
    if (m_uiName.empty()) return nullptr;
    // Looked up by name on each call instead of being stored, so a view removed elsewhere is
    // noticed.
    return Views()->getGameObject(m_uiName, m_uiName);
}

bool CLoadSlider::Exists() const { return static_cast<bool>(View()); }

bool CLoadSlider::CreateLoadSliderUI(const std::string& viewName) {
    // While a bar is up, another call changes nothing, whatever name it brings; close the first
    // one before.
    if (Exists() || viewName.empty()) return false;
    // Set before the creation because View() looks up this name. It stays set if no view appears,
    // but Exists() is then false and a new call may try again.
    m_uiName = viewName;
    Views()->createUISync(viewName, viewName, kContainer, "", "");
    engine::Ref<engine::GameObject> go = View();
    if (!go) return false;  // no such view: nothing is shown
    go->GetTransform()->SetLocalScale(engine::Vector3::one());
    go->GetTransform()->SetLocalPosition(engine::Vector3::zero());
    // A component already on the view is used again, so that the object does not get two.
    m_uiLoadProgress = go->GetComponent<UILoadProgress>();
    if (!m_uiLoadProgress) m_uiLoadProgress = go->AddComponent<UILoadProgress>();
    return true;
}

void CLoadSlider::CloseLoadSliderUI() {
    TimeManager::RemoveSchedule(m_timerId);
    m_timerId = 0;
    if (!m_uiName.empty()) Views()->destoryUI(m_uiName, "", "");
    m_uiLoadProgress.reset();
    // The next bar starts from 0; otherwise UpdateProgress would hold it at this bar's last value.
    m_lastProgress = 0;
    m_uiName.clear();
}

void CLoadSlider::ResetProgress() {
    // The way back to 0 while a bar is up, since UpdateProgress does not lower the value.
    m_lastProgress = 0;
    if (Shown()) m_uiLoadProgress->updateProgress(0);
}

void CLoadSlider::UpdateProgress(double current, double total, float rate) {
    float v = m_lastProgress;
    // rate is the share of the bar this work fills: 30 of 60 at rate 0.5 gives 0.25. A total of 0
    // or less gives NaN, which keeps the last value.
    const double fraction = total > 0 ? current / total * rate : std::nan("");
    if (!std::isnan(fraction)) {
        // Capped at 1 and not allowed to fall: after 0.25, a result of 0.1 still shows 0.25.
        v = fraction > 1 ? 1.0f : std::max(static_cast<float>(fraction), m_lastProgress);
    }
    // Kept even when no bar is shown, so one shown later without a reset goes on from here.
    m_lastProgress = v;
    if (Shown()) m_uiLoadProgress->updateProgress(v);
}

void CLoadSlider::UpdateProgress(float rate) {
    // Passes the rate on unchecked and leaves m_lastProgress alone, so a later call with current
    // and total still compares with the older value.
    if (Shown()) m_uiLoadProgress->updateProgress(rate);
}

void CLoadSlider::UpdateProgressReal(float rate) {
    if (Shown()) m_uiLoadProgress->updateProgressReal(rate);
}

void CLoadSlider::SetTextureBg(const std::string& textureName, int32_t loadType) {
    if (m_uiName.empty()) return;
    engine::Ref<toolkit::UITexture> bg =
        Views()->getComponent(kBackground, m_uiName, "UITexture").As<toolkit::UITexture>();
    if (!bg) return;
    // The load type first: the name is loaded the way it says.
    bg->m_loadType = loadType;
    if (loadType != kLoadTypeShipped) {
        // The widget gets the name only; finding the picture is left to it.
        bg->SetTextureName(textureName);
        return;
    }
    // The launcher's pictures ship as files, read here before any asset
    // service is up.
    engine::Ref<toolkit::PixelTexture> tex = ShippedPicture(textureName);
    // On failure the main texture set before stays.
    if (!tex) {
        DB::LogError("!!!!!!!!!!!!!!!!! getTexture fail for name:" + textureName);
        return;
    }
    // The field is set directly, without SetTextureName, because the pixels are already decoded
    // and handed over in the next step.
    bg->m_textureName = textureName;
    bg->SetMainTexture(tex);
}

void CLoadSlider::SetTextTips(const std::string& text) {
    if (m_uiName.empty()) return;
    if (engine::Ref<toolkit::UILabel> tips = Views()->getComponent(kTips, m_uiName, "UILabel").As<toolkit::UILabel>())
        tips->SetText(text);
}

void CLoadSlider::CycleStep() {
    if (m_textures.empty()) return;
    // The list may have become shorter since the last step, so the index is checked before use as
    // well as after the increment.
    if (m_curTexIndex < 0 || m_curTexIndex >= static_cast<int32_t>(m_textures.size())) m_curTexIndex = 0;
    SetTextureBg(m_textures[m_curTexIndex], kLoadTypeShipped);
    // Three pictures run 0, 1, 2, 0.
    if (++m_curTexIndex >= static_cast<int32_t>(m_textures.size())) m_curTexIndex = 0;
}

void CLoadSlider::SetLoopPlayTexture() {
    // Stops the running cycle first, so repeated calls do not leave two schedules. With an empty
    // list or no bar, the call therefore just stops the cycle.
    if (m_timerId != 0) TimeManager::RemoveSchedule(m_timerId);
    m_timerId = 0;
    // Only the close of a bar that is up removes the schedule: one started
    // with no bar would run for ever.
    if (m_textures.empty() || !Exists()) return;
    // The schedule outlives no bar: a bar gone meanwhile ends the steps.
    std::weak_ptr<CLoadSlider> weak = weak_from_this();
    // The callback holds a weak pointer, as a shared one would keep this object alive for as long
    // as the schedule exists. The id is kept for CloseLoadSliderUI to remove.
    m_timerId = TimeManager::RunTimeEvery(static_cast<float>(m_interval),
                                          [weak](const script::Value&) {
                                              if (std::shared_ptr<CLoadSlider> alive = weak.lock()) alive->CycleStep();
                                          },
                                          {});
}
