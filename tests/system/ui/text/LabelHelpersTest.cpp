// The small label components: an object kept at the end of its parent
// label, a list of items rolled one after another, and a label's text
// measured in the system font.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/Transform.h"
#include "system/ui/text/CAlignToLabel.h"
#include "system/ui/text/CGetLabelWidth.h"
#include "system/ui/text/CNumBerRoll.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/UILabel.h"

using engine::Ref;
using engine::Vector3;
using toolkit::UILabel;

namespace {

constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Sum of the unhinted advances of a line in the font, from its own tables.
float PythonAdvance(const char* font, int px, const std::string& text) {
    const std::string cmd = "python3 " GAME_SOURCE_DIR "/tests/support/font_metrics.py " + std::string(font) + " " +
                            std::to_string(px) + " '" + text + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[256] = {};
    const size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    float advance = -1;
    std::istringstream(std::string(buf, n)) >> advance;
    return advance;
}

class LabelHelpers : public support::ToolkitFixture {
protected:
    void TearDown() override {
        UILabel::replaceWordDic().clear();
        ToolkitFixture::TearDown();
    }
    Ref<UILabel> MakeLabel(int w, const char* font = kLatin) {
        auto l = Add<UILabel>("label", 0, 0, w, 40, 1);
        l->SetTrueTypeFont(toolkit::FontFace::Load(font));
        l->SetFontSize(20);
        return l;
    }
    Ref<CAlignToLabel> AlignedChild(UILabel* label, Vector3 offset) {
        Ref<engine::GameObject> child = engine::GameObject::Create("mark");
        child->GetTransform()->SetParent(label->GetTransform(), false);
        Ref<CAlignToLabel> a = child->AddComponent<CAlignToLabel>();
        a->offset = offset;
        return a;
    }
};

}  // namespace

TEST_F(LabelHelpers, AlignToLabelFollowsTheParentsWidthByAlignment) {
    using A = UILabel::Alignment;
    struct Case {
        A alignment;
        float x;  // of a 200-wide label
    } cases[] = {{A::Left, 200}, {A::Center, 100}, {A::Right, 0}, {A::Automatic, 0}, {A::Justified, 0}};
    const Vector3 offset(3, 4, 5);
    for (const Case& c : cases) {
        auto label = MakeLabel(200);
        label->SetAlignment(c.alignment);
        Ref<CAlignToLabel> a = AlignedChild(label.get(), offset);
        Step();
        EXPECT_EQ(a->labelComp, label);
        EXPECT_EQ(a->GetTransform()->GetLocalPosition(), offset + Vector3(c.x, 0, 0)) << int(c.alignment);
        EXPECT_FLOAT_EQ(a->labelLength, 200);
        engine::GameObject::DestroyImmediate(label->GetGameObject());
    }
}

TEST_F(LabelHelpers, AlignToLabelMovesOnlyWhenTheWidthChanges) {
    auto label = MakeLabel(10);
    label->SetAlignment(UILabel::Alignment::Left);
    label->SetOverflowMethod(UILabel::Overflow::ResizeFreely);
    label->SetText("ab");
    Ref<CAlignToLabel> a = AlignedChild(label.get(), Vector3());
    Step();
    const float shortWidth = a->GetTransform()->GetLocalPosition().x;
    EXPECT_FLOAT_EQ(shortWidth, label->localSize().x);
    // Same width: a position set meanwhile stays.
    a->GetTransform()->SetLocalPosition({-7, 0, 0});
    Step();
    EXPECT_FLOAT_EQ(a->GetTransform()->GetLocalPosition().x, -7);
    // A longer text widens the label; the object goes to its new end.
    label->SetText("abcdef");
    Step(2);
    EXPECT_GT(label->localSize().x, shortWidth);
    EXPECT_FLOAT_EQ(a->GetTransform()->GetLocalPosition().x, label->localSize().x);

    // Without a label on the parent it switches itself off.
    Ref<engine::GameObject> orphan = engine::GameObject::Create("orphan");
    Ref<CAlignToLabel> lone = orphan->AddComponent<CAlignToLabel>();
    Step();
    EXPECT_FALSE(lone->GetEnabled());
}

TEST_F(LabelHelpers, NumberRollMovesEachItemLinearlyThenTheNext) {
    Ref<engine::GameObject> go = engine::GameObject::Create("roll");
    Ref<CNumBerRoll> roll = go->AddComponent<CNumBerRoll>();
    roll->Roll();  // no items: nothing
    Step();
    EXPECT_EQ(roll->index, 0);
    for (int i = 0; i < 3; ++i) {
        Ref<engine::GameObject> item = engine::GameObject::Create("item" + std::to_string(i));
        item->GetTransform()->SetLocalPosition({0, float(i), 0});
        roll->itemList.push_back(Ref<engine::Transform>(item->GetTransform()));
    }
    roll->endPos = Vector3(10, 0, 0);
    EXPECT_FLOAT_EQ(roll->speed, 2);
    roll->Roll();
    Step(30);  // one second at 2 units a second, on the straight line
    const Vector3 p = roll->itemList[0]->GetLocalPosition();
    EXPECT_NEAR((p - Vector3(0, 0, 0)).magnitude(), 2, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_EQ(roll->index, 0);
    Step(4 * 30 + 2);
    EXPECT_EQ(roll->itemList[0]->GetLocalPosition(), Vector3(10, 0, 0));
    EXPECT_EQ(roll->index, 1);
    EXPECT_EQ(roll->itemList[1]->GetLocalPosition(), Vector3(0, 1, 0));  // not moved before its turn
    for (int expected : {2, 0}) {
        roll->Roll();
        EXPECT_TRUE(StepUntil([&] { return !roll->IsRolling(); }, 400));
        EXPECT_EQ(roll->index, expected);
    }
    EXPECT_EQ(roll->itemList[2]->GetLocalPosition(), Vector3(10, 0, 0));
}

TEST_F(LabelHelpers, LabelWidthSumsTheStoredTextsAdvancesInTheSystemFont) {
    auto label = MakeLabel(400, kCjk);  // the label's own font is not the one measured
    label->SetText("Width 123");
    EXPECT_EQ(CGetLabelWidth::GetWidth(label.get()), 0);  // no system font yet
    EXPECT_EQ(CGetLabelWidth::GetWidth(nullptr), 0);
    std::filesystem::create_directories(resources.Path() + "/font");
    std::filesystem::copy_file(kLatin, resources.Path() + "/font/ui_font_system.ttf");

    struct Case {
        const char* text;
        int size;
    } cases[] = {{"Width 123", 20}, {"Width 123", 40}, {"[ff0000]red[-]", 20}, {"iiii", 30}, {"", 20}};
    for (const Case& c : cases) {
        label->SetFontSize(c.size);
        label->SetText(c.text);
        const float expected = PythonAdvance(kLatin, c.size, c.text);
        ASSERT_GE(expected, 0) << "python3 is needed";
        const float got = CGetLabelWidth::GetWidth(label.get());
        // Whole-pixel advances of the hinted glyphs: within one pixel a character.
        EXPECT_NEAR(got, expected, 0.6 * std::string(c.text).size() + 1e-3) << c.text << " at " << c.size;
        if (*c.text) {
            EXPECT_GT(got, 0);
        }
    }
    // The stored text, replace words applied.
    UILabel::AddReplaceWord("W", "WWW");
    label->SetFontSize(20);
    label->SetText("Width");
    EXPECT_NEAR(CGetLabelWidth::GetWidth(label.get()), PythonAdvance(kLatin, 20, "WWWidth"), 0.6 * 7);
}
