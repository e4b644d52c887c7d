#pragma once
// Captures what the main camera shows and puts it, flipped and blurred, on
// the full-screen texture widget "ui_screenGO" of the view "ui_MainUI", so a
// screen can sit on a blurred picture of the game. Also gives that widget's
// size as the UI's screen size.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "toolkit/render/PixelTexture.h"

class CScreenTool {
public:
    static std::shared_ptr<CScreenTool> _instance;
    static std::shared_ptr<CScreenTool> GetInstance();

    std::string _screenGOName = "ui_screenGO";
    std::string _parentViewName = "ui_MainUI";
    engine::Ref<engine::GameObject> _screenGO;
    int32_t _width = 0;
    int32_t _height = 0;

    int32_t realScreenWidth();
    int32_t realScreenHeight();
    // The picture is read at the end of the frame, once the cameras have drawn.
    void ScreenShots();
    void ResetTexture();

    // What the last capture made (kept until the next one replaces it).
    engine::Ref<engine::Material> material() const { return mMaterial; }
    engine::Ref<toolkit::PixelTexture> texture() const { return mTexture; }
    int captures() const { return mCaptures; }

    // The software pass the backdrop's shader stands for: flipMode 2 mirrors
    // the rows (a render target is read bottom-up), blurSize blends each pixel
    // with its 3x3 mean.
    static engine::Ref<toolkit::PixelTexture> FlipAndBlur(const toolkit::PixelTexture& src, float flipMode,
                                                          float blurSize);

private:
    void ReadSize();
    void Capture();
    engine::Ref<engine::Material> mMaterial;
    engine::Ref<toolkit::PixelTexture> mTexture;
    engine::TaskHandle mPending;
    int mSizeScreenW = 0, mSizeScreenH = 0;
    int mCaptures = 0;
};
