// The developer picture: debug boxes seen through a camera, the GUI's boxes,
// buttons and texts over them, each where its rectangle says.

#include <gtest/gtest.h>

#include <functional>

#include "engine/Camera.h"
#include "engine/DebugDraw.h"
#include "engine/DebugDrawer.h"
#include "engine/GameObject.h"
#include "engine/ImmediateGui.h"
#include "engine/Screen.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "support/EngineHarness.h"
#include "support/Painter.h"
#include "toolkit/render/DeveloperOverlay.h"

using namespace engine;
using toolkit::DeveloperOverlay;
using toolkit::PixelTexture;

namespace {

using support::Painter;

class DeveloperOverlayTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        Screen::SetResolution(100, 100, false);
        DebugDraw::SetForcedOn(true);
        // Ten world units across the 100-pixel screen, the origin at its centre.
        Ref<GameObject> go = GameObject::Create("Main Camera");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5);
        painter = GameObject::Create("painter")->AddComponent<Painter>();
        target = PixelTexture::Create("t", 100, 100);
        target->Fill(Color::black());
    }
    int Lit(int x0, int y0, int x1, int y1, const std::function<bool(Color)>& is) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is(target->GetPixel(x, y)) ? 1 : 0;
        return n;
    }
    Ref<Camera> camera;
    Ref<Painter> painter;
    Ref<PixelTexture> target;
};

bool Green(Color c) { return c.g > 0.9f && c.r < 0.1f; }
bool Red(Color c) { return c.r > 0.5f && c.g < 0.2f; }

TEST_F(DeveloperOverlayTest, WireBoxesAreOutlinesAndSolidBoxesAreFilled) {
    painter->debug = [] {
        DebugDraw::SetColor(Color::green());
        DebugDraw::DrawWireCube({0, 0, 0}, {4, 4, 0});
        DebugDraw::SetColor(Color::red());
        DebugDraw::DrawCube({-4, -4, 0}, {1, 1, 1});
    };
    Step();
    DeveloperOverlay::Render(camera.get(), *target, nullptr);
    // Edges at x and y = 30 and 70; nothing inside or outside them.
    EXPECT_EQ(Lit(29, 40, 32, 60, Green), 20);  // left edge, one pixel wide
    EXPECT_EQ(Lit(69, 40, 72, 60, Green), 20);
    EXPECT_EQ(Lit(40, 29, 60, 32, Green), 20);
    EXPECT_EQ(Lit(40, 69, 60, 72, Green), 20);
    EXPECT_EQ(Lit(33, 33, 68, 68, Green), 0);
    EXPECT_EQ(Lit(73, 73, 100, 100, Green), 0);
    // The solid box covers pixels 5..14 on both axes, all of them.
    EXPECT_EQ(Lit(5, 5, 15, 15, Red), 100);
    EXPECT_EQ(Lit(17, 17, 30, 30, Red), 0);
}

TEST_F(DeveloperOverlayTest, GuiTextsAndButtonsLandInTheirRectangles) {
    Ref<toolkit::FontFace> font = DeveloperOverlay::DefaultFont();
    ASSERT_TRUE(font) << "the system fonts of the setup script are missing";
    painter->gui = [] {
        GuiStyle red{16, Color::red()};
        ImmediateGui::Label({2, 2, 60, 20}, "Hi 帧", &red);
        ImmediateGui::Button({10, 60, 40, 20}, "");
    };
    Step();
    DeveloperOverlay::Render(nullptr, *target, font.get());
    // GUI y runs down from the top: the label's rows are 78..97 in the texture's.
    EXPECT_GT(Lit(2, 78, 62, 98, Red), 20);
    EXPECT_EQ(Lit(0, 0, 100, 77, Red), 0);
    EXPECT_EQ(Lit(63, 0, 100, 100, Red), 0);
    // The button is a grey face with a light edge: rows 20..39, columns 10..49.
    const Color face = target->GetPixel(30, 30), edge = target->GetPixel(10, 30);
    EXPECT_GT(face.r, 0.15f);
    EXPECT_LT(face.r, 0.35f);
    EXPECT_GT(edge.r, 0.7f);
    EXPECT_EQ(target->GetPixel(9, 30), Color::black());
    EXPECT_EQ(target->GetPixel(30, 40), Color::black());
}

TEST_F(DeveloperOverlayTest, CaptureWritesAScreenSizedPng) {
    painter->debug = [] { DebugDraw::DrawLine({-5, 0, 0}, {5, 0, 0}); };
    Step();
    ASSERT_TRUE(DeveloperOverlay::Capture(writable.File("dev.png")));
    const std::string bytes = writable.Read("dev.png");
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x64\0\0\0\x64", 8));  // 100 x 100
    // Under a plain file no folder can be made.
    const std::string file = writable.Write("plain", "x");
    EXPECT_FALSE(DeveloperOverlay::Capture(file + "/dev.png"));
    EXPECT_TRUE(log.Contains("DeveloperOverlay: cannot write"));
}

}  // namespace
