// The colour chooser: its square of colours against Python's colorsys, the
// texture it draws, picks by injected presses and drags, the marker, the
// nearest point of a colour, and a chooser without its texture widget.

#include <gmock/gmock.h>

#include <cstdio>
#include <sstream>

#include "toolkit/ToolkitFixture.h"
#include "toolkit/widgets/UIColorChooser.h"
#include "toolkit/widgets/UITexture.h"

using engine::Color;
using engine::Input;
using engine::Ref;
using engine::Vector2;
using support::ToolkitFixture;
using namespace toolkit;

namespace {

std::string RunPython(const std::string& script) {
    FILE* p = popen(("python3 -c '" + script + "'").c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Points of the square with their colours from colorsys: x is the hue; the
// lower half raises the value at full saturation, the upper half lowers the
// saturation at full value.
struct Expected {
    Vector2 point;
    Color color;
};
std::vector<Expected> FromColorsys(const std::string& points) {
    const std::string script =
        "import colorsys\n"
        "for x, y in [" +
        points +
        "]:\n"
        "  s, v = (1.0, 2 * y) if y < 0.5 else (2 * (1 - y), 1.0)\n"
        "  print(x, y, *colorsys.hsv_to_rgb(x % 1.0, s, v))\n";
    std::istringstream in(RunPython(script));
    std::vector<Expected> out;
    Expected e;
    while (in >> e.point.x >> e.point.y >> e.color.r >> e.color.g >> e.color.b) out.push_back(e);
    return out;
}

constexpr const char* kPoints =
    "(0.0, 0.5), (1/6, 0.5), (0.5, 0.5), (0.75, 0.5), (1.0, 0.5), (0.1, 0.2), (0.33, 0.05), (0.6, 0.45),"
    "(0.9, 0.3), (0.25, 0.75), (0.45, 0.95), (0.7, 0.6), (0.05, 0.999), (0.8, 0.0), (0.5, 1.0)";

}  // namespace

class Chooser : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        widget = Add<UITexture>("colours", 0, 0, 256, 256, 1);  // (-128, -128) to (128, 128)
        chooser = widget->GetGameObject()->AddComponent<UIColorChooser>();
        marker = UIKit::AddChild(widget->GetGameObject());
        chooser->selectionMarker = Ref<engine::Transform>(marker->GetTransform());
        chooser->onChange.Add([this] {
            ++changes;
            EXPECT_EQ(UIColorChooser::current, chooser.get());
        });
        Step();
    }
    // A UI point of the square for a point of the colours (0..1 each).
    static engine::Vector3 At(Vector2 p) { return {-128 + 256 * p.x, -128 + 256 * p.y, 0}; }
    Ref<UITexture> widget;
    Ref<UIColorChooser> chooser;
    Ref<engine::GameObject> marker;
    int changes = 0;
};

TEST_F(Chooser, SquareAndTextureMatchColorsys) {
    const std::vector<Expected> expected = FromColorsys(kPoints);
    ASSERT_EQ(expected.size(), 15u) << "python3 with colorsys is needed";
    for (const Expected& e : expected) {
        const Color c = UIColorChooser::Sample(e.point);
        EXPECT_NEAR(c.r, e.color.r, 1e-5) << e.point.x << "," << e.point.y;
        EXPECT_NEAR(c.g, e.color.g, 1e-5) << e.point.x << "," << e.point.y;
        EXPECT_NEAR(c.b, e.color.b, 1e-5) << e.point.x << "," << e.point.y;
    }
    // The texture holds the colours at its texel centres, 8 bits a channel.
    PixelTexture* t = chooser->texture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(widget->mainTexture(), t);
    const std::vector<Expected> texels = FromColorsys(
        "(0.5/64, 0.5/64), (10.5/64, 40.5/64), (31.5/64, 31.5/64), (32.5/64, 20.5/64), (63.5/64, 63.5/64)");
    const int at[][2] = {{0, 0}, {10, 40}, {31, 31}, {32, 20}, {63, 63}};
    ASSERT_EQ(texels.size(), 5u);
    for (size_t i = 0; i < texels.size(); ++i) {
        const Color c = t->GetPixel(at[i][0], at[i][1]);
        EXPECT_NEAR(c.r, texels[i].color.r, 0.6 / 255) << i;
        EXPECT_NEAR(c.g, texels[i].color.g, 0.6 / 255) << i;
        EXPECT_NEAR(c.b, texels[i].color.b, 0.6 / 255) << i;
        EXPECT_EQ(c.a, 1) << i;
    }
}

TEST_F(Chooser, TheWidgetDrawsTheSquare) {
    UICamera* camera = UICamera::list().front();
    camera->cachedCamera()->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->cachedCamera()->SetBackgroundColor(Color::black());
    auto target = PixelTexture::Create("rt", 1280, 720);
    camera->targetTexture = target;
    Step();
    // One texel is 4 x 4 screen pixels; the square starts at pixel 512 across
    // and 232 up. Each pixel shows the texel under its centre.
    for (const Vector2 p : {Vector2(0.51f, 0.51f), Vector2(0.01f, 0.25f), Vector2(0.99f, 0.99f), Vector2(0.3f, 0.7f)}) {
        const int px = 512 + static_cast<int>(256 * p.x), py = 232 + static_cast<int>(256 * p.y);
        const int tx = static_cast<int>((px + 0.5f - 512) / 4), ty = static_cast<int>((py + 0.5f - 232) / 4);
        const Color want = UIColorChooser::Sample({(tx + 0.5f) / 64, (ty + 0.5f) / 64});
        const Color got = target->GetPixel(px, py);
        EXPECT_NEAR(got.r, want.r, 1.0 / 255) << p.x << "," << p.y;
        EXPECT_NEAR(got.g, want.g, 1.0 / 255) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, want.b, 1.0 / 255) << p.x << "," << p.y;
    }
    EXPECT_EQ(target->GetPixel(640 + 200, 360), Color::black());  // outside the square
}

TEST_F(Chooser, PressAndDragPickTheColourUnderThePointer) {
    const Vector2 first(0.5f, 0.5f), second(0.25f, 0.75f);
    MouseTo(At(first).x, At(first).y);
    Step();
    Input::InjectMouseButton(0, true);
    Step();
    EXPECT_EQ(chooser->value(), Color(0, 1, 1));  // cyan: hue 180 at full strength
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(marker->GetTransform()->GetLocalPosition().x, 0, 1e-3);
    EXPECT_NEAR(marker->GetTransform()->GetLocalPosition().y, 0, 1e-3);
    MouseTo(At(second).x, At(second).y);
    Step();
    const Color c = chooser->value();
    const Color want = UIColorChooser::FromHSV(0.25f, 0.5f, 1);  // (0.75, 1, 0.5)
    EXPECT_EQ(c, want);
    EXPECT_NEAR(chooser->selection().x, 0.25f, 1e-4);
    EXPECT_NEAR(chooser->selection().y, 0.75f, 1e-4);
    // Past the right edge the pick stays on it: hue 1 is red again.
    MouseTo(400, At(first).y);
    Step();
    EXPECT_EQ(chooser->value(), Color(1, 0, 0));
    EXPECT_NEAR(marker->GetTransform()->GetLocalPosition().x, 128, 1e-3);
    Input::InjectMouseButton(0, false);
    Step();
    const int before = changes;
    MouseTo(At(second).x, At(second).y);  // moves without a press pick nothing
    Step();
    EXPECT_EQ(changes, before);
}

TEST_F(Chooser, SetValueMarksTheNearestPoint) {
    struct Case {
        Color c;
        Vector2 point;
    } cases[] = {
        {Color(0, 1, 1), {0.5f, 0.5f}},
        {Color(0, 0.25f, 0), {1 / 3.0f, 0.125f}},  // dark green: the lower half
        {Color(1, 0.75f, 0.75f), {0, 0.875f}},     // pale red: the upper half
        {Color(1, 1, 1), {0, 1}},
        {Color(0, 0, 0), {0, 0}},
    };
    for (const Case& c : cases) {
        changes = 0;
        chooser->SetValue(c.c);
        EXPECT_EQ(chooser->value(), c.c);
        EXPECT_NEAR(chooser->selection().x, c.point.x, 1e-4) << c.c.r << c.c.g << c.c.b;
        EXPECT_NEAR(chooser->selection().y, c.point.y, 1e-4) << c.c.r << c.c.g << c.c.b;
        EXPECT_EQ(UIColorChooser::Sample(chooser->selection()), c.c);
    }
    // The same value again raises nothing.
    changes = 0;
    chooser->SetValue(Color(0, 0, 0));
    EXPECT_EQ(changes, 0);
    // A colour off the square (grey) keeps its value and marks the nearest.
    chooser->SetValue(Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(chooser->value(), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(UIColorChooser::Sample(chooser->selection()), Color(0.5f, 0, 0));
    EXPECT_EQ(changes, 1);
}

TEST_F(Chooser, WithoutATextureWidgetItSaysSoAndStaysInert) {
    auto plain = Add("plain", 300, 0, 100, 100, 2);
    auto lone = plain->GetGameObject()->AddComponent<UIColorChooser>();
    Step();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "needs a UITexture"));
    EXPECT_EQ(lone->texture(), nullptr);
    EXPECT_FALSE(lone->SelectAt({300, 0, 0}));
    MouseTo(300, 0);
    Step();
    Input::InjectMouseButton(0, true);
    Step();
    EXPECT_EQ(lone->value(), Color::white());
}
