// Replace words and emojis of labels, and the label helper components.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "script/LuaServer.h"
#include "support/Installed.h"
#include "support/LuaFixture.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/ui/text/CLabelLine.h"
#include "system/ui/text/DefaultEmojiProvider.h"
#include "system/ui/text/UI_FictionLabelSet.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/text/FilterEmojiProvider.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/LabelServices.h"
#include "toolkit/text/UILabel.h"

using engine::Ref;
using toolkit::TextPrinter;
using toolkit::UILabel;

namespace {

// The shared emoji provider as the system gives it; the one-frame delay runs
// at once (no scheduler here).
class LabelServicesDouble final : public toolkit::LabelServices {
public:
    std::shared_ptr<toolkit::EmojiProvider> GetDefaultEmojiProvider() override {
        // The same shared instance that the tests fetch themselves, so a label's provider can be
        // compared with it by pointer.
        return DefaultEmojiProvider::instance();
    }
    // The work is finished before the call returns, so a test sees its effect without stepping a
    // frame for it.
    void RunAfterFrame(std::function<void()> fn) override { fn(); }
};

constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Fixture for labels whose replace words, pooled atlas and emoji provider live in statics that
// outlast a test. SetUp empties the three of them, so a test starts from a known state even if an
// earlier one left something behind; a test that needs the atlas must call KeepAtlas itself.
// TearDown drops the words and the provider while the toolkit fixture is still up.
class LabelText : public support::ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        UILabel::replaceWordDic().clear();
        CLoader::CPoolManager::ResetForTests();
        DefaultEmojiProvider::ResetForTests();
    }
    void TearDown() override {
        UILabel::replaceWordDic().clear();
        DefaultEmojiProvider::ResetForTests();
        ToolkitFixture::TearDown();
    }
    Ref<UILabel> MakeLabel(int w = 600, int h = 200, const char* fontPath = kLatin) {
        auto l = Add<UILabel>("label", 0, 0, w, h, 1);
        l->SetTrueTypeFont(toolkit::FontFace::Load(fontPath));
        // The tall-line test counts on this size: its expected offsets come from 40 - 16.
        l->SetFontSize(16);
        l->SetOverflowMethod(UILabel::Overflow::ClampContent);
        l->SetPivot(toolkit::UIWidget::Pivot::TopLeft);
        return l;
    }
    // An emoji atlas with the sprites ab (32 x 40) and abc, kept alive under its key.
    Ref<toolkit::UIAtlas> KeepAtlas() {
        Ref<engine::GameObject> go = engine::GameObject::Create("emoji atlas");
        Ref<toolkit::UIAtlas> atlas = go->AddComponent<toolkit::UIAtlas>();
        atlas->SetSpriteMaterial(
            toolkit::UIMaterial::Create("emoji", toolkit::PixelTexture::Create("emoji", 128, 128)));
        toolkit::UISpriteData ab;
        // In the 128 x 128 texture this sprite spans u from 0 to 32/128 = 0.25, and its upper edge
        // lies at v = 1, because sprite y counts from the top.
        ab.name = "ab", ab.x = 0, ab.y = 0, ab.width = 32, ab.height = 40;
        toolkit::UISpriteData abc;
        abc.name = "abc", abc.x = 64, abc.y = 0, abc.width = 16, abc.height = 16;
        atlas->spriteList = {ab, abc};
        // The pool key is the only link between this atlas and the provider, which is never handed
        // the atlas directly.
        CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(DefaultEmojiProvider::ATLAS_KEY, atlas.get());
        return atlas;
    }

    LabelServicesDouble labelServices;
    // Declared after the double it points to: members are destroyed in reverse order, so the
    // installation ends before the double is gone.
    support::Installed<toolkit::LabelServices> labelServicesInstalled{&labelServices};
};

}  // namespace

// Pairs run one after another over the result of the pair before. With A to B and then B to C, "A"
// becomes "B" and then "C"; with the pairs swapped, B finds nothing in "A", and the later pass
// leaves "B".
TEST_F(LabelText, ReplaceWordsApplyInTheOrderOfAdding) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> pairs;
        const char* text;
        const char* shown;
    } cases[] = {
        {{{"A", "B"}, {"B", "C"}}, "A", "C"},
        {{{"B", "C"}, {"A", "B"}}, "A", "B"},
        {{{"k", "1"}, {"k", "2"}}, "kk", "11"},       // the first value of a key stays
        {{{"", "x"}, {"ab", "中"}}, "abab", "中中"},  // an empty key is refused
        {{{"aa", "a"}}, "aaaa", "aa"},                // one left-to-right pass per pair
    };
    for (const Case& c : cases) {
        // The words are static, so without this the pairs of one case would also rewrite the text
        // of the next.
        UILabel::replaceWordDic().clear();
        for (auto [k, v] : c.pairs) UILabel::AddReplaceWord(k, v);
        auto label = MakeLabel();
        label->SetText(c.text);
        EXPECT_EQ(label->text(), c.shown) << c.text;
        engine::GameObject::DestroyImmediate(label->GetGameObject());
    }
    // Only the single pair of the last case is left, since the loop clears the words before
    // adding.
    EXPECT_EQ(UILabel::replaceWordDic().size(), 1u);
}

// The label compares new text with what it stores after replacement, not with what was passed in.
// Here "a cat" is stored as "a dog", so passing "a dog" is no change, while passing "a cat" again
// costs one more fill although the result is the same.
TEST_F(LabelText, SettingTheStoredTextChangesNothingButTheRawTextIsProcessedAgain) {
    UILabel::AddReplaceWord("cat", "dog");
    auto label = MakeLabel();
    label->SetText("a cat");
    Step();
    EXPECT_FALSE(label->hasChanged());
    const int fills = label->fillCount();
    label->SetText("a dog");  // equals the stored text
    Step();
    EXPECT_EQ(label->fillCount(), fills);
    label->SetText("a cat");  // the raw text differs from the stored one
    Step();
    EXPECT_EQ(label->fillCount(), fills + 1);
    label->SetText("");
    EXPECT_EQ(label->text(), "");
}

TEST_F(LabelText, EmojiMarkupIsDrawnByTheLayerAndLeavesAGapInTheText) {
    Ref<toolkit::UIAtlas> atlas = KeepAtlas();
    auto label = MakeLabel();
    label->SetUseEmojis(true);
    label->SetEmojiAlignment(TextPrinter::EmojiAlignment::Top);
    // Only the first markup becomes an emoji. The six characters of [#abc] stay text, which
    // together with x and y makes the eight quads expected of the label below.
    label->SetText("x[#ab]y[#abc]");
    Step();
    EXPECT_TRUE(label->hasEmojis());
    toolkit::UITexture* layer = label->emojiTexture();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetGameObject()->GetName(), "Emoji Texture");
    EXPECT_EQ(layer->depth(), INT_MAX);
    EXPECT_TRUE(layer->GetEnabled());
    EXPECT_EQ(layer->mainTexture(), atlas->texture());
    // One quad: [#ab]; [#abc] has a three-unit name and stays text.
    const toolkit::UIGeometry& g = layer->geometry();
    ASSERT_EQ(g.quadCount(), 1);
    EXPECT_FLOAT_EQ(g.verts[2].x - g.verts[0].x, 32);
    EXPECT_FLOAT_EQ(g.verts[1].y - g.verts[0].y, 40);
    EXPECT_FLOAT_EQ(g.uvs[0].x, 0);
    EXPECT_FLOAT_EQ(g.uvs[2].x, 32.0f / 128);
    EXPECT_FLOAT_EQ(g.uvs[2].y, 1);
    for (const auto& c : g.cols) EXPECT_EQ(c, engine::Color::white());
    // The label itself draws x, y and the eight units of "[#abc]" only.
    EXPECT_EQ(label->geometry().quadCount(), 8);
    // The line takes the emoji's height.
    EXPECT_FLOAT_EQ(label->printedSize().y, 40);
}

TEST_F(LabelText, TallEmojiLinesCentreTheirText) {
    KeepAtlas();
    auto label = MakeLabel();
    label->SetUseEmojis(true);
    label->SetText("x[#ab]");
    // The emoji is drawn by its own layer, so the label's vertices belong to the x alone and their
    // minimum gives its bottom edge. The step comes first so that the geometry is filled with the
    // alignment just set.
    auto lowest = [&] {
        Step();
        float y = 1e9f;
        for (const auto& v : label->geometry().verts) y = std::min(y, v.y);
        return y;
    };
    label->SetEmojiAlignment(TextPrinter::EmojiAlignment::Top);
    const float top = lowest();
    label->SetEmojiAlignment(TextPrinter::EmojiAlignment::Center);
    const float centre = lowest();
    label->SetEmojiAlignment(TextPrinter::EmojiAlignment::Bottom);
    const float bottom = lowest();
    // d = line height 40 - font size 16.
    EXPECT_FLOAT_EQ(top - centre, 12);
    EXPECT_FLOAT_EQ(top - bottom, 24);
}

TEST_F(LabelText, EmojiLayerStaysWithoutMarkupAndProviderIsIgnoredWhileOff) {
    KeepAtlas();
    auto label = MakeLabel();
    // Needs no working arguments, as only its identity matters here.
    auto own = std::make_shared<toolkit::FilterEmojiProvider>(nullptr, nullptr);
    label->SetEmojiProvider(own);  // off: ignored
    EXPECT_EQ(label->emojiProvider(), nullptr);
    label->SetUseEmojis(true);
    EXPECT_EQ(label->emojiProvider(), DefaultEmojiProvider::instance());
    label->SetText("plain");
    Step();
    EXPECT_TRUE(label->hasEmojis());
    ASSERT_NE(label->emojiTexture(), nullptr);
    EXPECT_TRUE(label->emojiTexture()->GetEnabled());
    // Emojis switched on keep the layer enabled even with nothing to draw; switching them off
    // disables the layer but does not remove it.
    EXPECT_EQ(label->emojiTexture()->geometry().quadCount(), 0);
    label->SetUseEmojis(false);
    Step();
    EXPECT_FALSE(label->hasEmojis());
    EXPECT_FALSE(label->emojiTexture()->GetEnabled());

    // No "[#": nothing matches and the match cache keeps the last text.
    auto p = DefaultEmojiProvider::instance();
    EXPECT_NE(p->MatchEmoji(u"[#ab]", 0), nullptr);
    EXPECT_EQ(p->MatchEmoji(u"ab ab", 0), nullptr);
    EXPECT_EQ(p->mLastMatchText, u"[#ab]");
    // The markup takes five units and only four are allowed. The text equals the cached one, so a
    // remembered match must respect the limit too.
    EXPECT_EQ(p->MatchEmoji(u"[#ab]", 0, 4), nullptr);  // longer than the room left
}

TEST_F(LabelText, LabelLineWritesStruckSpaces) {
    auto target = MakeLabel();
    target->SetText("abc");
    auto self = MakeLabel();
    auto line = self->GetGameObject()->AddComponent<CLabelLine>();
    line->targetLbl = target;
    Step(2);
    EXPECT_EQ(self->text(), "[s]      [-]");
    // A strongly negative prefix brings the number of spaces down to zero, and the tags are still
    // written.
    line->prefix = -100;
    Step();
    EXPECT_EQ(self->text(), "[s][-]");
}

// Paging must finish whatever the overlap. An overlap of 500 exceeds the whole 200-character text,
// so a pager that simply stepped back by it would never advance.
TEST_F(LabelText, FictionPagesEndForEveryText) {
    auto label = MakeLabel(120, 40, kCjk);
    auto pages = label->GetGameObject()->AddComponent<UI_FictionLabelSet>();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "字";
    struct Case {
        std::string text;
        int overlap;
        bool anyPage;
    } cases[] = {{text, 5, true},
                 {text, 500, true},
                 {"latin only, no page", 5, false},
                 {"短", 5, true},
                 {text + "😀😀😀", 3, true}};
    for (const Case& c : cases) {
        pages->clear();
        pages->addWordsNum = c.overlap;
        pages->checkWordsOutWrap(c.text, 2);
        EXPECT_EQ(pages->allPages > 0, c.anyPage) << c.text;
        EXPECT_EQ(static_cast<size_t>(pages->allPages), pages->contentArr.size());
        // Bounds the page count at under two pages per character of the long text.
        EXPECT_LT(pages->allPages, 400);
        // An emoji is two UTF-16 units. A page cut between them would hold half a pair and would
        // not survive the round trip.
        for (const std::string& p : pages->contentArr) EXPECT_EQ(TextPrinter::ToUtf8(TextPrinter::ToUtf16(p)), p);
        if (c.anyPage) {
            EXPECT_EQ(pages->textType, 2);
        }
    }
}

// The printer's emoji settings as the scripts see them: written by a label's
// UpdatePrinterSettings, read and set on the TextPrinter table.
void RegisterUIWidget(lua_State* L);
// Declared outside the unnamed namespace, so that the names link to the real registration
// functions.
void RegisterUILabel(lua_State* L);
void RegisterEmojiProvider(lua_State* L);
void RegisterTextPrinter(lua_State* L);

TEST_F(LabelText, PrinterEmojiSettingsReachTheScripts) {
    KeepAtlas();
    support::LuaFixture lua;
    for (const auto& entry : script::LuaServer::EngineBindList()) entry.fn(lua.L());
    for (auto fn : {&RegisterUIWidget, &RegisterUILabel, &RegisterEmojiProvider, &RegisterTextPrinter}) fn(lua.L());
    auto label = MakeLabel();
    script::Push(lua.L(), label);
    lua_setglobal(lua.L(), "label");
    // Run returns the error text, so an empty string means that the asserts held. The script first
    // clears the printer's fields, which proves that UpdatePrinterSettings wrote the values read
    // afterwards.
    EXPECT_EQ(lua.Run(R"(
        TextPrinter.hasEmojis = false
        TextPrinter.emojiProvider = nil
        label.useEmojis = true
        label.emojiAlignment = 2
        label.text = "a[#ab]"
        label:ProcessText()
        label:UpdatePrinterSettings()
        assert(label.hasEmojis and TextPrinter.hasEmojis)
        assert(TextPrinter.emojiAlignment == 2)
        assert(TextPrinter.emojiProvider ~= nil and TextPrinter.emojiProvider:HasEmojis("x"))
        TextPrinter.emojiAlignment = 0
        assert(TextPrinter.emojiAlignment == 0)
        label.useEmojis = false
        label:ProcessText()
        label:UpdatePrinterSettings()
        assert(not TextPrinter.hasEmojis)
    )"),
              "");
    // The printer's settings are static and TearDown does not touch them; left alone, they would
    // carry this provider into later tests.
    toolkit::TextPrinter::emojiProvider.reset();
    toolkit::TextPrinter::hasEmojis = false;
}
