#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/DebugDraw.h"
#include "engine/DebugDrawer.h"
#include "engine/GameObject.h"
#include "engine/ImmediateGui.h"
#include "engine/Screen.h"
#include "engine/SwitchableComponent.h"
#include "support/EngineHarness.h"
#include "support/Painter.h"

using namespace engine;
using Op = ImmediateGui::Op;

namespace {

using support::Painter;

class ImmediateGuiTest : public support::EngineHarness {
protected:
    Painter& Add() {
        painters.push_back(GameObject::Create("painter")->AddComponent<Painter>());
        return *painters.back();
    }
    // The harness's last frame runs after the test body: the painters'
    // functions refer to its locals, so they go first.
    void TearDown() override {
        for (auto& p : painters)
            if (p) p->gui = p->debug = nullptr;
        painters.clear();
        EngineHarness::TearDown();
    }
    std::vector<Ref<Painter>> painters;
};

TEST_F(ImmediateGuiTest, LayoutFlowsTopToBottomAndRowsLeftToRight) {
    Screen::SetResolution(800, 600, false);
    Painter& p = Add();
    p.gui = [] {
        ImmediateGui::Space(100);
        ImmediateGui::LayoutLabel("header");
        ImmediateGui::LayoutButton("press", 200, 50);
        ImmediateGui::LayoutLabel("a", -1, 25);
        ImmediateGui::BeginHorizontal("Box", 30);
        ImmediateGui::LayoutLabel("left", 120);
        ImmediateGui::LayoutButton("right", 90);
        ImmediateGui::EndHorizontal();
        ImmediateGui::LayoutLabel("below", -1, 25);
    };
    Step();
    const float line = 21;  // the default 14-pixel font's line
    const ImmediateGui::Call* header = ImmediateGui::Find(Op::Label, "header");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->rect, Rect(0, 100, 800, line));
    EXPECT_EQ(header->fontSize, ImmediateGui::kDefaultFontSize);
    EXPECT_EQ(ImmediateGui::Find(Op::Button, "press")->rect, Rect(0, 100 + line, 200, 50));
    EXPECT_EQ(ImmediateGui::Find(Op::Label, "a")->rect, Rect(0, 150 + line, 800, 25));
    // The boxed row is padded by 4 on every side; its elements sit side by side.
    const float rowTop = 175 + line;
    EXPECT_EQ(ImmediateGui::Find(Op::Label, "left")->rect, Rect(4, rowTop + 4, 120, 30));
    EXPECT_EQ(ImmediateGui::Find(Op::Button, "right")->rect, Rect(124, rowTop + 4, 90, 30));
    EXPECT_EQ(ImmediateGui::Find(Op::BeginHorizontal, "Box")->rect, Rect(0, rowTop, 218, 38));
    EXPECT_EQ(ImmediateGui::Find(Op::Label, "below")->rect, Rect(0, rowTop + 38, 800, 25));
}

TEST_F(ImmediateGuiTest, APressReachesTheButtonOfTheNextPassOnlyOnce) {
    Painter& p = Add();
    int pressed = 0;
    bool drawIt = true;
    p.gui = [&] {
        if (drawIt && ImmediateGui::Button({1, 1, 120, 25}, "刷新")) ++pressed;
    };
    Step();
    EXPECT_EQ(pressed, 0);
    ImmediateGui::Press("刷新");
    Step(3);
    EXPECT_EQ(pressed, 1);
    // A press no button of the pass takes is gone, not kept for later.
    drawIt = false;
    ImmediateGui::Press("刷新");
    Step();
    drawIt = true;
    Step();
    EXPECT_EQ(pressed, 1);
}

TEST_F(ImmediateGuiTest, EachPassReplacesTheRecordAndStylesAndColoursAreKept) {
    Painter& p = Add();
    int passes = 0;
    p.gui = [&] {
        ++passes;
        GuiStyle red{30, Color::red()};
        ImmediateGui::Label({10, 20, 200, 20}, "pass " + std::to_string(passes), &red);
        ImmediateGui::SetColor({1, 1, 1, 0.5f});
        ImmediateGui::Label({10, 40, 200, 20}, "dim");
    };
    Step(2);
    ASSERT_EQ(ImmediateGui::Calls().size(), 2u);
    const ImmediateGui::Call& first = ImmediateGui::Calls()[0];
    EXPECT_EQ(first.text, "pass 2");
    EXPECT_EQ(first.fontSize, 30);
    EXPECT_EQ(first.color, Color::red());
    EXPECT_EQ(ImmediateGui::Calls()[1].color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(ImmediateGui::Calls()[1].fontSize, ImmediateGui::kDefaultFontSize);
}

TEST_F(ImmediateGuiTest, AScrollAreaClipsAndMovesItsContent) {
    Screen::SetResolution(400, 300, false);
    Painter& p = Add();
    Vector2 scroll;
    p.gui = [&] {
        ImmediateGui::Space(100);
        scroll = ImmediateGui::BeginScrollView(scroll);
        ImmediateGui::LayoutLabel("in", -1, 25);
        ImmediateGui::EndScrollView();
    };
    Step();
    const ImmediateGui::Call* area = ImmediateGui::Find(Op::BeginScrollView, "Box");
    ASSERT_TRUE(area);
    EXPECT_EQ(area->rect, Rect(0, 100, 400, 200));
    EXPECT_EQ(ImmediateGui::Find(Op::Label, "in")->rect, Rect(4, 104, 392, 25));
    EXPECT_EQ(ImmediateGui::Find(Op::Label, "in")->clip, Rect(0, 100, 400, 200));
    ImmediateGui::ScrollTo({0, 30});
    Step();
    EXPECT_EQ(scroll, Vector2(0, 30));
    EXPECT_EQ(ImmediateGui::Find(Op::Label, "in")->rect.y, 74);
}

TEST_F(ImmediateGuiTest, DebugDrawingRunsInTheEditorOrWhenSwitchedOn) {
    Painter& p = Add();
    p.debug = [] {
        DebugDraw::SetColor(Color::green());
        DebugDraw::DrawWireCube({0.5f, 0, 0.5f}, {1, 0.01f, 1});
        DebugDraw::SetColor(Color::red());
        DebugDraw::DrawCube({1.5f, 2, 0.5f}, {1, 1, 1});
    };
    Application::SetPlatform(RuntimePlatform::Android);
    Step();
    EXPECT_TRUE(DebugDraw::Shapes().empty());
    Application::SetPlatform(RuntimePlatform::WindowsEditor);
    Step(2);
    ASSERT_EQ(DebugDraw::Shapes().size(), 2u);
    EXPECT_EQ(DebugDraw::Shapes()[0].kind, DebugDraw::Kind::WireCube);
    EXPECT_EQ(DebugDraw::Shapes()[0].color, Color::green());
    EXPECT_EQ(DebugDraw::Shapes()[0].b, Vector3(1, 0.01f, 1));
    EXPECT_EQ(DebugDraw::Shapes()[1].kind, DebugDraw::Kind::Cube);
    EXPECT_EQ(DebugDraw::Shapes()[1].color, Color::red());
    Application::SetPlatform(RuntimePlatform::Android);
    DebugDraw::SetForcedOn(true);
    Step();
    EXPECT_EQ(DebugDraw::Shapes().size(), 2u);
}

}  // namespace
