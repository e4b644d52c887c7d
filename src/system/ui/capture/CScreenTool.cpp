/*
 * Takes a picture of the main camera's view and hands it to a full-screen texture widget.
 * ScreenShots schedules Capture, which renders into a texture, copies it row by row, runs
 * FlipAndBlur over the copy and gives the result to the widget. _screenGO is shared state: both
 * ReadSize and Capture look it up through the UI manager, and ResetTexture does nothing until one
 * of them has found it. The size getters go through ReadSize, which caches the widget's size
 * against the current screen size.
 */
#include "system/ui/capture/CScreenTool.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/scene/CCamera.h"
#include "system/ui/CMonUIManager.h"
#include "toolkit/render/UIMaterial.h"
#include "toolkit/render/UIRenderer.h"
#include "toolkit/widgets/UITexture.h"

std::shared_ptr<CScreenTool> CScreenTool::_instance;

std::shared_ptr<CScreenTool> CScreenTool::GetInstance() {
    if (!_instance) _instance = std::make_shared<CScreenTool>();
    return _instance;
}

// Zero in _width or _height means not yet known. When the object or its widget can't be found, the
// method returns with the zeros in place, so the getters answer 0 and the next call tries again.
void CScreenTool::ReadSize() {
    // A window resize changes the backdrop's size: read it again then.
    if (mSizeScreenW != engine::Screen::GetWidth() || mSizeScreenH != engine::Screen::GetHeight()) {
        _width = _height = 0;
    }
    if (_width != 0 && _height != 0) return;
    _screenGO = CMonUIManager::getInstance()->getGameObject(_screenGOName, _parentViewName);
    engine::Ref<toolkit::UIWidget> w = _screenGO ? _screenGO->GetComponent<toolkit::UIWidget>() : nullptr;
    if (!w) return;
    if (_width == 0) _width = w->width();
    if (_height == 0) _height = w->height();
    // Recorded only after a successful read; storing it earlier would make a failed lookup after a
    // resize look up to date.
    mSizeScreenW = engine::Screen::GetWidth();
    mSizeScreenH = engine::Screen::GetHeight();
}

int32_t CScreenTool::realScreenWidth() {
    ReadSize();
    return _width;
}

int32_t CScreenTool::realScreenHeight() {
    ReadSize();
    return _height;
}

namespace {
// The task holds only a weak pointer, so a waiting capture doesn't keep the tool alive and is
// dropped if the tool is gone by the end of the frame.
engine::Task CaptureAtEndOfFrame(std::weak_ptr<CScreenTool> tool, void (*run)(CScreenTool&)) {
    co_await engine::EndOfFrame{};
    if (auto t = tool.lock()) run(*t);
}
}  // namespace

void CScreenTool::ScreenShots() {
    // Stops a capture still waiting, so two calls within one frame take one picture.
    mPending.Stop();
    // Only the shared instance has a shared_ptr at hand to derive the weak one from; for another
    // object self stays empty and counts as expired.
    std::weak_ptr<CScreenTool> self = _instance.get() == this ? _instance : std::shared_ptr<CScreenTool>();
    if (self.expired()) {
        // A tool the scripts made themselves captures at once.
        Capture();
        return;
    }
    mPending = engine::Engine::Instance().StartTask(CaptureAtEndOfFrame(self, [](CScreenTool& t) { t.Capture(); }));
}

void CScreenTool::Capture() {
    // At least 1 x 1, so the textures have a valid size even when the screen reports 0.
    const int W = std::max(1, engine::Screen::GetWidth()), H = std::max(1, engine::Screen::GetHeight());
    CCamera* holder = CCamera::getInstance();
    engine::Camera* cam = holder ? holder->mainCamera.get() : nullptr;
    // The main camera draws into its own target; the pixels are read bottom-up.
    engine::Ref<toolkit::PixelTexture> target = toolkit::PixelTexture::Create("ScreenShot", W, H);
    if (cam) toolkit::UIRenderer::Render(*cam, *target);
    engine::Ref<toolkit::PixelTexture> readBack = toolkit::PixelTexture::Create("ScreenShotRGB", W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Row y of the copy is row H - 1 - y of the target: with H = 4, row 0 comes from row
            // 3. FlipAndBlur with mode 2 mirrors the rows once more.
            engine::Color c = target->GetPixel(x, H - 1 - y);
            c.a = 1;  // 24-bit RGB
            readBack->SetPixel(x, y, c);
        }
    }
    target.reset();
    // Counts the pictures read, including those for which no widget object is found below.
    ++mCaptures;

    if (!_screenGO) _screenGO = CMonUIManager::getInstance()->getGameObject(_screenGOName, _parentViewName);
    if (!_screenGO) return;
    engine::Ref<toolkit::UITexture> widget = _screenGO->GetComponent<toolkit::UITexture>();
    if (!widget) widget = _screenGO->AddComponent<toolkit::UITexture>();
    engine::Ref<engine::Shader> shader =
        CLoaderManager::GetInstance()->LoadSync<engine::Shader>("FlipAndBlur", false, true, false);
    engine::Ref<engine::Material> material;
    if (shader) material = engine::MakeRef<engine::Material>("FlipAndBlur", shader);
    if (!material) engine::Log::Info("翻转模糊材质加载失败");
    float flip = 0, blur = 0;
    if (material) {
        material->SetFloat("_FlipMode", 2);
        material->SetFloat("_BlurSize", 0.998f);
        flip = material->GetFloat("_FlipMode");
        blur = material->GetFloat("_BlurSize");
    }
    // The previous capture's texture and material go with these.
    mMaterial = material;
    mTexture = material ? FlipAndBlur(*readBack, flip, blur) : readBack;
    widget->SetMaterial(material ? toolkit::UIMaterial::Create("FlipAndBlur", mTexture) : nullptr);
    widget->SetMainTexture(mTexture);
    widget->SetDimensions(realScreenWidth(), realScreenHeight());
}

void CScreenTool::ResetTexture() {
    if (!_screenGO) return;
    engine::Ref<toolkit::UITexture> widget = _screenGO->GetComponent<toolkit::UITexture>();
    if (!widget) return;
    widget->SetMainTexture(nullptr);
    // The material holds its own reference to the picture, so clearing the widget's texture alone
    // would leave it in use. mTexture keeps the last capture regardless.
    if (toolkit::UIMaterial* m = widget->material()) m->mainTexture.reset();
}

engine::Ref<toolkit::PixelTexture> CScreenTool::FlipAndBlur(const toolkit::PixelTexture& src, float flipMode,
                                                            float blurSize) {
    const int W = src.width(), H = src.height();
    const bool flip = flipMode == 2;
    // A weight outside 0 to 1 would push colours past the mean or away from it.
    const float k = std::clamp(blurSize, 0.0f, 1.0f);
    engine::Ref<toolkit::PixelTexture> out = toolkit::PixelTexture::Create("FlipAndBlur", W, H);
    for (int y = 0; y < H; ++y) {
        const int sy = flip ? H - 1 - y : y;
        for (int x = 0; x < W; ++x) {
            // Nine samples are summed at the borders too. At corner (0, 0) clamping makes the
            // corner pixel count four times, so dividing by 9 stays right.
            engine::Color sum(0, 0, 0, 0);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const engine::Color c = src.GetPixel(x + dx, sy + dy);  // clamped at the edges
                    sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                }
            const engine::Color own = src.GetPixel(x, sy);
            // k = 0 keeps the pixel and k = 1 gives the mean. With k = 0.998, a value of 1.0 and a
            // mean of 0.5, the result is 1.0 - 0.5 * 0.998 = 0.501.
            auto mix = [k](float a, float mean) { return a + (mean - a) * k; };
            out->SetPixel(x, y,
                          {mix(own.r, sum.r / 9), mix(own.g, sum.g / 9), mix(own.b, sum.b / 9), mix(own.a, sum.a / 9)});
        }
    }
    return out;
}
