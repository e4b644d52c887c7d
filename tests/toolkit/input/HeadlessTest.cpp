// The headless driver: queued clicks, drags and keys reach widgets through
// the UI camera's hit test, one step a frame; captures of the UI camera and
// of one object's widgets come out as PNG files that an independent reader
// (Python's zlib) decodes to the colours drawn.

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/Input.h"
#include "support/TempDir.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UIHeadless.h"
#include "toolkit/widgets/UITexture.h"

using engine::Color;
using support::ToolkitFixture;
using toolkit::UIHeadless;

namespace {

std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

class Headless : public ToolkitFixture {
protected:
    void Play() {
        while (UIHeadless::Instance().pending() > 0) Step();
        Step();
    }
    // "WxH" and the pixels at the points (from the top-left), one per line.
    std::string Pixels(const std::string& file, const std::string& points) {
        return Shell("python3 " + std::string(GAME_SOURCE_DIR) + "/tests/support/oracles/png_oracle.py " + file + " " +
                     points);
    }
    support::TempDir dir{"gametest-capture"};
};

TEST_F(Headless, QueuedClicksAndDragsGoThroughTheHitTest) {
    Add("left", -200, 0, 100, 100, 1);
    Add("right", 200, 0, 100, 100, 1);
    UIHeadless::Instance().Click(640 + 200, 360);
    Play();
    EXPECT_EQ(messages, (std::vector<std::string>{"right:OnPress(1)", "right:OnPress(0)", "right:OnClick"}));
    messages.clear();
    UIHeadless::Instance().Click(640, 360);  // between them: nothing
    Play();
    EXPECT_TRUE(messages.empty());
    UIHeadless::Instance().Drag(640 - 200, 360, 640 + 200, 360, 10);
    Play();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "left:OnPress(1)");
    EXPECT_NE(std::find(messages.begin(), messages.end(), "left:OnDragStart"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "right:OnDrop(left)"), messages.end());
    UIHeadless::Instance().Key(engine::Key::Return);
    Step();
    Step();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Return));
}

TEST_F(Headless, CapturesWriteWhatTheCameraDraws) {
    toolkit::UICamera::list().front()->cachedCamera()->SetClearFlags(engine::CameraClearFlags::SolidColor);
    toolkit::UICamera::list().front()->cachedCamera()->SetBackgroundColor(Color::blue());
    auto white = toolkit::PixelTexture::Create("white", 1, 1);
    white->Fill(Color::white());
    auto box = Add<toolkit::UITexture>("box", 100, 50, 200, 100, 1);
    box->SetMainTexture(white);
    box->SetColor(Color::red());
    Step();
    const std::string whole = dir.File("ui.png"), part = dir.File("box.png");
    ASSERT_TRUE(UIHeadless::Capture(whole));
    // The box's centre is 100 right of and 50 above the screen's centre.
    EXPECT_EQ(Pixels(whole, "740,310 10,10"), "1280x720\n255 0 0 255\n0 0 255 255\n");
    ASSERT_TRUE(UIHeadless::CaptureObject(box->GetGameObject(), part));
    EXPECT_EQ(Pixels(part, "5,5 194,94"), "200x100\n255 0 0 255\n255 0 0 255\n");
    // A file that cannot be written is a failure, said in the log.
    EXPECT_FALSE(UIHeadless::Capture(whole + "/inside-a-file.png"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "UIHeadless: cannot write"));
}

}  // namespace
