// The UI effect helpers: grey-out and restore, the scroll item effect, the
// sprite flipbook by frames and the texture flipbook with its event.

#include <gtest/gtest.h>

#include "engine/BoxCollider.h"
#include "engine/Resources.h"
#include "support/SystemState.h"
#include "system/effects/CGray.h"
#include "system/effects/CScrollEffect.h"
#include "system/effects/CUiEffect.h"
#include "system/effects/TextureAnimation.h"
#include "system/lua/CLuaManager.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIButtonColor.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"

using namespace engine;

namespace {

// Exercises four UI helpers on small hand-built scenes: CGray recolours a whole tree and restores
// it, CScrollEffect derives depth, scale, alpha and offset from an item's distance to a centre,
// and CUiEffect and TextureAnimation flip through images. The tests set the helper's public
// fields, step frames and read the widgets afterwards. The flipbook objects are built inactive and
// switched on once their fields are set. CUiEffect counts frames while TextureAnimation counts
// time, so the step length matters only for the latter.
class UiEffectsTest : public support::SystemHarness {};

TEST_F(UiEffectsTest, GreyOutSparesTheExcludedNameAndRestoreGivesLabelsTheirColourBack) {
    Ref<GameObject> root = GameObject::Create("view");
    auto child = [&](const char* name) {
        Ref<GameObject> go = GameObject::Create(name);
        go->GetTransform()->SetParent(root->GetTransform());
        return go;
    };
    Ref<toolkit::UISprite> icon = child("icon")->AddComponent<toolkit::UISprite>();
    Ref<toolkit::UISprite> keep = child("keep")->AddComponent<toolkit::UISprite>();
    // The object is switched off before its sprite is added, so grey-out has to reach widgets that
    // have never been active.
    Ref<GameObject> hidden = child("hidden");
    hidden->SetActive(false);
    Ref<toolkit::UISprite> off = hidden->AddComponent<toolkit::UISprite>();
    Ref<toolkit::UILabel> red = child("red")->AddComponent<toolkit::UILabel>();
    Ref<toolkit::UILabel> grey = child("grey")->AddComponent<toolkit::UILabel>();
    // The button and the collider sit on the root itself: grey-out has to treat the object it is
    // given as well as its children.
    Ref<toolkit::UIButtonColor> button = root->AddComponent<toolkit::UIButtonColor>();
    root->AddComponent<BoxCollider>();
    // Red tells the two restore rules apart: a sprite goes to plain white, while a label of the
    // same red gets its red back.
    icon->SetColor(Color(1, 0, 0, 1));
    red->SetColor(Color(1, 0, 0, 1));
    grey->SetColor(Color(0, 0, 1, 1));
    // If grey-out took the present colour as the one to restore, this label would come back grey
    // and not blue.
    grey->SetColor(Color(0.5f, 0.5f, 0.5f, 1));  // already grey, blue before

    Ref<CGray> gray = GameObject::Create("gray")->AddComponent<CGray>();
    CGray& g = *gray;
    const std::string exclude = "keep";
    // The excluded name goes in by pointer, so a caller can pass null when nothing is to be
    // spared.
    g.SetGray(root.get(), &exclude);
    EXPECT_EQ(icon->color(), g.colorGray);
    EXPECT_TRUE(icon->colorChange);
    EXPECT_EQ(off->color(), g.colorGray);  // inactive ones too
    EXPECT_EQ(keep->color(), Color::white());
    // colorChange marks the sprites that grey-out touched, and the spared one must stay unmarked.
    EXPECT_FALSE(keep->colorChange);
    EXPECT_EQ(red->color(), g.colorLableGray);
    EXPECT_EQ(button->defaultColor(), g.colorGray);

    // Restoring takes no excluded name. The spared sprite stays white because white is both its
    // own colour and the restore colour.
    g.SetNormal(root.get());
    EXPECT_EQ(icon->color(), Color::white());  // white, whatever it was before
    EXPECT_FALSE(icon->colorChange);
    EXPECT_EQ(keep->color(), Color::white());
    EXPECT_EQ(red->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(grey->color(), Color(0, 0, 1, 1));
    EXPECT_EQ(button->defaultColor(), Color::white());

    // One call does two things: it switches the collider on the root and greys or restores the
    // tree to match.
    g.SetEnabled(false, root.get());
    EXPECT_FALSE(root->GetComponent<BoxCollider>()->GetEnabled());
    EXPECT_EQ(icon->color(), g.colorGray);
    g.SetEnabled(true, root.get());
    EXPECT_TRUE(root->GetComponent<BoxCollider>()->GetEnabled());
    g.SetGray(nullptr, nullptr);  // nothing, no crash
    g.SetNormal(nullptr);
}

TEST_F(UiEffectsTest, ScrollItemsTakeTheFullEffectAtTheCentreAndNoneHalfAPanelAway) {
    Ref<GameObject> centre = GameObject::Create("centre");
    Ref<GameObject> item = GameObject::Create("item");
    item->GetTransform()->SetParent(centre->GetTransform());
    Ref<GameObject> fx = GameObject::Create("effect");
    fx->GetTransform()->SetParent(item->GetTransform());
    Ref<toolkit::UIPanel> panel = item->AddComponent<toolkit::UIPanel>();
    Ref<CScrollEffect> s = item->AddComponent<CScrollEffect>();
    s->root = Ref<Transform>(centre->GetTransform());
    // The effect fades over half this width: t is 1 at the centre, 0.5 at 50 and 0 at 100.
    s->panelWidth = 200;
    s->depthRange = {1, 9};
    s->sizeXRange = {0.5f, 1};
    s->sizeYRange = {0.6f, 1.2f};
    s->alphaRange = {0.2f, 1};
    // The offset grows with distance, and the side picks the end of the range: x = 50 gives 30 *
    // 0.5 = 15 and x = -50 gives -15.
    s->offestRange = {30, -30};
    struct Case {
        float x, t;
        int depth;
        float offset;
    };
    // The last case lies beyond half the width, at -250, and shows that t stops at 0 and the
    // offset at -30.
    for (const Case& c : {Case{0, 1, 9, 999}, Case{50, 0.5f, 5, 15}, Case{-50, 0.5f, 5, -15}, Case{100, 0, 1, 30},
                          Case{-250, 0, 1, -30}}) {
        SCOPED_TRACE(c.x);
        // 999 is a marker put back before each case: any offset written replaces it, so it
        // survives only where the effect leaves the position alone.
        fx->GetTransform()->SetLocalPosition({999, 0, 0});
        item->GetTransform()->SetLocalPosition({c.x, 0, 0});
        Step();
        EXPECT_FLOAT_EQ(s->tLerp, c.t);
        // Depth runs from 1 to 9, so t = 0.5 gives 1 + 8 * 0.5 = 5.
        EXPECT_EQ(panel->depth(), c.depth);
        EXPECT_FLOAT_EQ(fx->GetTransform()->GetLocalScale().x, 0.5f + 0.5f * c.t);
        EXPECT_FLOAT_EQ(fx->GetTransform()->GetLocalScale().y, 0.6f + 0.6f * c.t);
        EXPECT_FLOAT_EQ(panel->alpha(), 0.2f + 0.8f * c.t);
        EXPECT_FLOAT_EQ(fx->GetTransform()->GetLocalPosition().x, c.offset);  // at the centre: left as it was
    }
}

TEST_F(UiEffectsTest, SpriteFlipbookChangesEveryRateFramesAndEndsAfterItsPasses) {
    Ref<GameObject> atlasObject = GameObject::Create("atlas");
    Ref<toolkit::UIAtlas> atlas = atlasObject->AddComponent<toolkit::UIAtlas>();
    // The names are out of order and one lacks the prefix, so the flipbook must both filter and
    // sort them to play fx_1 to fx_4.
    for (const char* n : {"fx_3", "fx_1", "other", "fx_4", "fx_2"}) {
        toolkit::UISpriteData d;
        d.name = n;
        d.width = d.height = 4;
        atlas->spriteList.push_back(d);
    }
    Ref<GameObject> go = GameObject::Create("flip");
    go->SetActive(false);
    Ref<toolkit::UISprite> sprite = go->AddComponent<toolkit::UISprite>();
    sprite->SetAtlas(atlas);
    Ref<CUiEffect> fx = go->AddComponent<CUiEffect>();
    fx->uiSprite = sprite;
    // Two passes over four sprites at three frames each make 2 * 4 * 3 = 24 frames, and the object
    // switches itself off on the next one.
    fx->times = 2;
    fx->rate = 3;
    fx->namePrs = "fx_";
    go->SetActive(true);
    std::vector<int> changes;
    std::vector<std::string> names;
    std::string last = sprite->spriteName();
    // The loop ends when the effect deactivates its object; the limit of 30 only stops a flipbook
    // that never ends.
    for (int frame = 1; frame <= 30 && go->GetActiveSelf(); ++frame) {
        Step();
        if (sprite->spriteName() != last) {
            last = sprite->spriteName();
            changes.push_back(frame);
            names.push_back(last);
        }
        // The frame of the switch-off is stored as a negative number, so one list holds both the
        // changes and the end in order.
        if (!go->GetActiveSelf()) changes.push_back(-frame);
    }
    EXPECT_EQ(changes, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, -25}));
    EXPECT_EQ(names, (std::vector<std::string>{"fx_1", "fx_2", "fx_3", "fx_4", "fx_1", "fx_2", "fx_3", "fx_4"}));

    // A rate of 0 or a prefix without sprites shows nothing and says so once.
    Ref<GameObject> bad = GameObject::Create("bad");
    Ref<CUiEffect> b = bad->AddComponent<CUiEffect>();
    b->uiSprite = bad->AddComponent<toolkit::UISprite>();
    b->uiSprite->SetAtlas(atlas);
    b->rate = 0;
    Step(3);
    b->rate = 2;
    b->namePrs = "none";
    // The component has already started with the empty rate, so Start is called by hand to gather
    // names again for the new prefix.
    b->Start();
    Step(3);
    // Two different faults over six frames still give a single warning, so the report is once per
    // component, not per frame or per fault.
    EXPECT_EQ(log.Count(LogType::Warning, "CUiEffect"), 1);
    EXPECT_TRUE(b->mSpriteNames.empty());
}

TEST_F(UiEffectsTest, TextureFlipbookStepsAtMostOncePerFrameAndRaisesItsEventAtTheTargetFrame) {
    // Frames 0..3 as built-in resources (PNG made by Python's zlib).
    for (int i = 0; i <= 3; ++i) {
        const std::string file = resources.Path() + "/anim/f" + std::to_string(i) + ".png";
        // Writes a red RGBA image two rows high and i + 1 pixels wide, each row led by its zero
        // filter byte. The width tells the frames apart later. The script is passed inside double
        // quotes in the shell, so it must itself contain none.
        const std::string py =
            "import zlib,struct,sys\n"
            "w=" +
            std::to_string(i + 1) +
            "\n"
            "raw=b''.join(b'\\x00'+b'\\xff\\x00\\x00\\xff'*w for _ in range(2))\n"
            "def ch(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
            "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+ch(b'IHDR',struct.pack('>IIBBBBB',w,2,8,6,0,0,0))"
            "+ch(b'IDAT',zlib.compress(raw))+ch(b'IEND',b''))\n";
        std::filesystem::create_directories(resources.Path() + "/anim");
        // Needs python3 on the path; a failed run ends the test here, before a missing image could
        // confuse the later checks.
        ASSERT_EQ(std::system(("python3 -c \"" + py + "\" " + file).c_str()), 0);
    }
    Ref<GameObject> host = GameObject::Create("Main Camera");
    // Raised events are read from this manager's queue, so it has to exist before the animation
    // runs.
    CLuaManager* lua = CLuaManager::getInstance();
    ASSERT_TRUE(lua);
    Ref<GameObject> go = GameObject::Create("tex");
    go->SetActive(false);
    Ref<toolkit::UITexture> tex = go->AddComponent<toolkit::UITexture>();
    Ref<TextureAnimation> a = go->AddComponent<TextureAnimation>();
    a->nameFolder = "anim";
    a->namePrefix = "f";
    // Folder, prefix and number together name the images: frame 2 is anim/f2.
    a->totalFrame = 3;
    // This is the last frame's index, not a count: frames 0 to 3 are four images.
    a->fps = 10;
    a->TargetFrame = 0;
    a->eventID = "ANIM_DONE";
    go->SetActive(true);
    std::vector<int> frames, widths, events;
    for (int i = 0; i < 8; ++i) {
        Step(1, 1.0f);  // a whole second a frame: still one step
        frames.push_back(a->currentFrame);
        // Image i is i + 1 wide, so the width shows which texture is really on the widget, apart
        // from what currentFrame says; -1 would mean none.
        widths.push_back(tex->mainTexture() ? tex->mainTexture()->width() : -1);
        int queued = 0;
        // Nothing empties the queue in this loop, so the count is a running total and a second
        // raise would show as 2.
        for (const auto& c : lua->m_lstUILuaCall) queued += c && c->strEventID == "ANIM_DONE";
        events.push_back(queued);
    }
    // The animation stands on its target frame 0 at first without stopping; only coming back to it
    // after frame 3 ends the motion.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(widths, (std::vector<int>{2, 3, 4, 1, 1, 1, 1, 1}));
    EXPECT_EQ(events, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1}));  // raised once, on reaching frame 0
    EXPECT_FALSE(a->inMotion);
    a->PlayAnim();
    Step(1, 0.05f);  // half a step: nothing yet
    EXPECT_EQ(a->currentFrame, 0);
    // At 10 frames a second a step takes 0.1 s, so the two halves of 0.05 s must add up across
    // frames to make one.
    Step(1, 0.05f);
    EXPECT_EQ(a->currentFrame, 1);
}

}  // namespace
