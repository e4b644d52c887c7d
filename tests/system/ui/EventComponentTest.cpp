// The event components driven by injected mouse input through the UI camera
// and a simulated clock: the keys and payloads each raises, and when.

#include "UIFixture.h"
#include "engine/ObjectDocument.h"
#include "system/ui/events/EventComponents.h"
#include "system/ui/events/CContinuePress.h"
#include "system/ui/events/CDoubleClick.h"
#include "system/ui/events/CDragItem.h"
#include "system/ui/events/CExcuteOnClick.h"
#include "system/ui/events/CLinkEvent.h"
#include "system/ui/events/CLongPress.h"
#include "system/ui/events/CMonDragDropItem.h"
#include "system/ui/events/CPress.h"
#include "system/ui/events/CSaveTime.h"
#include "system/ui/events/CScrollEvent.h"
#include "system/ui/events/CSendDragEvent.h"
#include "system/ui/events/CSendEvent.h"
#include "system/ui/events/CSendLinkAndPosEvent.h"
#include "system/ui/events/CSendPosEvent.h"
#include "toolkit/input/UIDragDropItem.h"
#include "toolkit/input/UIDropContainer.h"
#include "toolkit/input/UIDropRoot.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/UILabel.h"

using engine::Input;
using engine::Ref;

namespace {

// HandleEvent also records raw payloads: arrays as "{a,b}", vectors as "(x,y)".
constexpr const char* kRecorder = R"LUA(
local function field(v, k)
  local ok, r = pcall(function() return v[k] end)
  if ok then return r end
end
local function text(v)
  if type(v) == "table" then
    local parts = {}
    for i = 1, #v do parts[i] = text(v[i]) end
    return "{" .. table.concat(parts, ",") .. "}"
  end
  if type(v) == "userdata" and type(field(v, "x")) == "number" then
    local z = field(v, "z")
    if z ~= nil then return "(" .. v.x .. "," .. v.y .. "," .. z .. ")" end
    return "(" .. v.x .. "," .. v.y .. ")"
  end
  return tostring(v)
end
local record = HandleEvent
function HandleEvent(id, d)
  if type(d) == "userdata" and type(field(d, "x")) ~= "number" then return record(id, d) end
  events[#events + 1] = id .. "=" .. text(d)
end
)LUA";

// Drives each event component with injected mouse input and compares what reaches the script's
// HandleEvent. Widget builds a target, Press and Release inject the button, and Tick runs frames
// of fixed length and then delivers queued events. The recorder script wraps HandleEvent: event
// objects are listed as id|key|view name|object name, raw payloads as id=value. Events() returns
// that list joined by "; " and empties it, so each check covers only the time since the one
// before.
class EventComponents : public uitest::UIFixture {
protected:
    static constexpr float kDt = 0.125f;  // exact in binary: frame counts are exact
    void SetUp() override {
        UIFixture::SetUp();
        panelGo = toolkit::UIKit::AddChild(Container("Container_Main")->GetGameObject());
        panelGo->SetName("ui_view");
        panelGo->AddComponent<toolkit::UIPanel>();
        BuildWith(kRecorder);
        // Clear of the double-click component's first-click window.
        Tick(8);
    }
    // A widget with a hit box at the screen's centre (640, 360).
    engine::GameObject* Widget(const char* name, int depth = 1, float x = 0) {
        auto w = toolkit::UIKit::AddWidget<toolkit::UIWidget>(panelGo.get(), depth);
        w->GetGameObject()->SetName(name);
        w->SetDimensions(100, 40);
        w->GetTransform()->SetLocalPosition({x, 0, 0});
        w->GetGameObject()->AddComponent<toolkit::UIHitBox>();
        return w->GetGameObject();
    }
    // n frames of kDt, each with the late-frame delivery.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Step(1, kDt);
            // Queued events reach the script here. Calling Step alone leaves them waiting, which
            // the position test uses to gather two clicks.
            mgr->onUpdate();
        }
    }
    void Mouse(float x, float y) { Input::InjectMousePosition({x, y, 0}); }
    // The press already includes one frame, so Press followed by Tick(n) holds the button for n +
    // 1 frames.
    void Press() {
        Mouse(640, 360);
        Input::InjectMouseButton(0, true);
        Tick();
    }
    // The pointer is left where it was last moved, so a drag ends at its final position and not at
    // the centre.
    void Release() {
        Input::InjectMouseButton(0, false);
        Tick();
    }
    void Click() {
        Press();
        Release();
    }
    Ref<engine::GameObject> panelGo;
};

TEST_F(EventComponents, PressRaisesStartAndEndOrAClick) {
    struct Case {
        float pressTime;
        int heldFrames;
        const char* afterHold;
        const char* afterRelease;
    } cases[] = {
        {0.5f, 8, "P|START|ui_w|ui_w", "P|END|ui_w|ui_w"},
        {0.5f, 2, "", "C|CLICK|ui_w|ui_w"},
        // Zero: the first frame of the press starts it.
        {0, 0, "P|START|ui_w|ui_w", "P|END|ui_w|ui_w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressTime);
        auto* go = Widget("ui_w");
        auto p = go->AddComponent<CPress>();
        p->pressEventID = "P";
        p->clickEventID = "C";
        p->pressTime = c.pressTime;
        Press();
        Tick(c.heldFrames);
        EXPECT_EQ(Events(), c.afterHold);
        Release();
        EXPECT_EQ(Events(), c.afterRelease);
        // The next case puts its widget in the same place, so the old one has to be gone or it
        // could take the press.
        engine::GameObject::DestroyImmediate(go);
    }
}

TEST_F(EventComponents, ContinuePressRepeatsFasterAfterOverTime) {
    auto* go = Widget("ui_w");
    auto p = go->AddComponent<CContinuePress>();
    p->pressEventID = "R";
    p->firstTime = 0.5f;      // 4 frames
    p->secondntTime = 0.25f;  // 2 frames
    p->overTime = 1.0f;       // 8 frames
    Press();
    // Frame 0 is the press's own frame. Reading the events here also empties the list, so the loop
    // sees only the repeats.
    std::string frames = Events().empty() ? "" : "0";
    for (int f = 1; f <= 16; ++f) {
        Tick();
        const std::string e = Events();
        if (e.empty()) continue;
        EXPECT_EQ(e, "R|START|ui_w|ui_w");
        frames += "," + std::to_string(f);
    }
    // The countdown already runs in the press's own frame: repeats 4 frames
    // apart until overTime has run out, then 2 apart.
    EXPECT_EQ(frames, "0,3,7,11,13,15");
    Release();
    EXPECT_EQ(Events(), "R|END|ui_w|ui_w");
}

TEST_F(EventComponents, LongPressOncePerPressAndOnlyWithAPositiveDuration) {
    auto* go = Widget("ui_w");
    auto lp = go->AddComponent<CLongPress>();
    lp->EventID = "L";
    lp->Duration = 0.5f;
    Press();
    EXPECT_EQ(Events(), "L|START|ui_w|ui_w");
    // 1.5 s is three times the Duration, yet the event comes once: it does not repeat while the
    // button stays down.
    Tick(12);
    EXPECT_EQ(Events(), "L|ING|ui_w|ui_w");
    Release();
    EXPECT_EQ(Events(), "L|END|ui_w|ui_w");
    // A null key passes as nil; an explicit key replaces "ING".
    lp->targetKey.reset();
    Press();
    Tick(6);
    Release();
    EXPECT_EQ(Events(), "L|START|ui_w|ui_w; L|nil|ui_w|ui_w; L|END|ui_w|ui_w");
    lp->Duration = 0;
    lp->targetKey = "hold";
    Press();
    // Over 5 s of holding: a Duration of 0 turns the middle event off instead of raising it at
    // once, while START and END still come.
    Tick(40);
    Release();
    EXPECT_EQ(Events(), "L|START|ui_w|ui_w; L|END|ui_w|ui_w");
}

TEST_F(EventComponents, DoubleClickCallsHandleEventAtOnceAndCancelsTheSingle) {
    auto* go = Widget("ui_w");
    auto dc = go->AddComponent<CDoubleClick>();
    dc->interval = 0.4f;  // 3.2 frames; two clicks take 2 frames
    dc->eventID = "D";
    dc->targetKey = "kd";
    dc->eventIDSingle = "S";
    dc->targetKeySingle = "ks";
    int doubles = 0;
    // A call with the wrong object adds 100, so a total of 2 proves both the number of calls and
    // their argument.
    dc->onDoubleClick = [&](engine::GameObject* o) { doubles += o == go ? 1 : 100; };
    // One click: the single event 0.44 s later, not before.
    Click();
    // 0.25 s after the release the single event is still held back, as a second click could yet
    // come. Two more frames make 0.5 s, past the 0.44 s.
    Tick(2);
    EXPECT_EQ(Events(), "");
    Tick(2);
    EXPECT_EQ(Events(), "S|ks|nil|ui_w");
    Tick(8);
    // Three quick clicks: two doubles, no single; the view name is nil.
    Click();
    Click();
    Click();
    Tick(8);
    EXPECT_EQ(Events(), "D|kd|nil|ui_w; D|kd|nil|ui_w");
    EXPECT_EQ(doubles, 2);
}

TEST_F(EventComponents, DoubleClickHandlerThatDestroysTheObjectEndsTheClick) {
    auto* go = Widget("ui_w");
    auto dc = go->AddComponent<CDoubleClick>();
    dc->interval = 0.4f;
    dc->eventID = "D";
    int doubles = 0;
    dc->onDoubleClick = [&](engine::GameObject*) { ++doubles; };
    // The event is recorded before the object is destroyed, while its name can still be read. The
    // destruction happens inside the component's own call to HandleEvent, so the component must
    // not touch itself or its object once that call returns.
    Run("local record = HandleEvent; function HandleEvent(id, d) record(id, d); "
        "if id == 'D' then Object.DestroyImmediate(d.m_objTarget) end end");
    // The Ref reads as empty once its object is destroyed, which can be tested; the plain pointer
    // go tells nothing and must not be used after that.
    Ref<engine::GameObject> held(go);
    Click();
    Click();
    EXPECT_EQ(Events(), "D||nil|ui_w");
    EXPECT_FALSE(held);
    // The callback would come after the script's handler, and with the object gone it is skipped.
    EXPECT_EQ(doubles, 0);
    // Four more frames, 0.5 s, outlast the interval, so a pending single click would have its
    // chance to run on the destroyed object.
    Tick(4);
}

TEST_F(EventComponents, ClickAndDragEventsThroughTheGatewayAndTheQueue) {
    auto* go = Widget("ui_w");
    auto se = go->AddComponent<CSendEvent>();
    se->eventID = "E";
    se->targetKey = "k";
    auto sc = go->AddComponent<CScrollEvent>();
    sc->eventID = "SC";
    sc->btnKey = "b";
    auto sd = go->AddComponent<CSendDragEvent>();
    sd->eventID = "DR";
    auto ex = go->AddComponent<CExcuteOnClick>();
    int ran = 0;
    ex->onClick.Add([&] { ++ran; });
    Click();
    // The press end queues the zero drag vector.
    EXPECT_EQ(Events(), "DR=(0,0); E|k|ui_w|ui_w");
    EXPECT_EQ(ran, 1);
    se->triggerByThis = false;
    Press();
    // The payloads are the pointer's movement per frame: 640 to 700 gives (60,0), then (700,360)
    // to (710,370) gives (10,10). The release adds the closing (0,0), and the scroll event comes
    // once per move.
    Mouse(700, 360);
    Tick();
    Mouse(710, 370);
    Tick();
    Release();
    EXPECT_EQ(Events(), "SC|b|ui_w|ui_w; DR=(60,0); SC|b|ui_w|ui_w; DR=(10,10); DR=(0,0)");
    EXPECT_EQ(ran, 1);  // a drag is no click
}

TEST_F(EventComponents, SendPosEventQueuesItsOwnValuesPerClick) {
    auto* go = Widget("ui_w");
    auto sp = go->AddComponent<CSendPosEvent>();
    sp->eventID = "POS";
    sp->targetKey = "k";
    // Two clicks delivered in the same late-frame pass.
    Mouse(630, 350);
    Input::InjectMouseButton(0, true);
    // Step without onUpdate: the click is made but its event stays in the queue.
    Step(1, kDt);
    Input::InjectMouseButton(0, false);
    Step(1, kDt);
    // The first click's event is still waiting when the key changes. It must arrive with "k", so
    // the position and key have to be stored at the click and not read at delivery.
    sp->targetKey = "k2";
    Mouse(650, 370);
    Input::InjectMouseButton(0, true);
    Step(1, kDt);
    Input::InjectMouseButton(0, false);
    Step(1, kDt);
    mgr->onUpdate();
    EXPECT_EQ(Events(), "POS={(630,350,0),k}; POS={(650,370,0),k2}");
    // A click with no touch begun since the last one raises nothing.
    go->SendMessage(toolkit::UIMessage::Click);
    Tick();
    EXPECT_EQ(Events(), "");
    // An empty id is queued too.
    sp->eventID = "";
    Click();
    EXPECT_EQ(Events(), "={(640,360,0),k2}");
}

TEST_F(EventComponents, LinkComponentsRaiseTheUrlUnderThePressOnly) {
    Ref<toolkit::FontFace> font = toolkit::FontFace::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    auto label = toolkit::UIKit::AddWidget<toolkit::UILabel>(panelGo.get(), 3);
    label->GetGameObject()->SetName("ui_lbl");
    label->SetTrueTypeFont(font);
    label->SetFontSize(20);
    label->SetOverflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
    // The spaces after the link widen the label without belonging to the link, which leaves room
    // for a press that hits the label but no url.
    label->SetText("[url=shop]shopshopshop[/url]          ");
    // With the pivot on the left edge and the position at 0, the label starts at screen x 640. So
    // 645 is 5 pixels into the link, and 640 + w - 5 is 5 pixels before the label's right end.
    label->SetPivot(toolkit::UIWidget::Pivot::Left);
    label->GetTransform()->SetLocalPosition({0, 0, 0});
    label->GetGameObject()->AddComponent<toolkit::UIHitBox>();
    auto link = label->GetGameObject()->AddComponent<CLinkEvent>();
    auto pos = label->GetGameObject()->AddComponent<CSendLinkAndPosEvent>();
    Tick();
    const float w = static_cast<float>(label->width());
    ASSERT_GT(w, 60);
    // On the link, then on the spaces after it.
    Mouse(645, 360);
    Input::InjectMouseButton(0, true);
    Tick();
    Release();
    // Neither event id is set by the test; these are the components' defaults. The second key is
    // the url followed by the x, y and z of the press.
    EXPECT_EQ(Events(), "TEXT_LINK_EVENT|shop|ui_lbl|ui_lbl; TEXT_LINK_POS_EVENT|shop,645,360,0|ui_lbl|ui_lbl");
    Mouse(640 + w - 5, 360);
    Input::InjectMouseButton(0, true);
    Tick();
    Release();
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(CSendLinkAndPosEvent::FloatText(512.0f), "512");
    EXPECT_EQ(CSendLinkAndPosEvent::FloatText(0.0f), "0");
    EXPECT_EQ(CSendLinkAndPosEvent::FloatText(12.25f), "12.25");
    (void)link;
    (void)pos;
}

TEST_F(EventComponents, DragItemsNameTheSurfaceAndStillLand) {
    toolkit::UIKit::AddChild(panelGo.get())->AddComponent<toolkit::UIDropRoot>();
    auto* home = Widget("ui_home", 1, -200);
    auto* slot = Widget("ui_slot", 1, 200);
    // 300 high, so it covers screen y 210 to 510 and takes drops from both rows used below, 360
    // and 460.
    slot->GetComponent<toolkit::UIWidget>()->SetDimensions(100, 300);
    slot->AddComponent<toolkit::UIDropContainer>();
    auto* a = Widget("ui_a", 5, 0);
    // With false the local position (0, 0) is kept under the new parent, so the item moves onto
    // ui_home at screen (440, 360).
    a->GetTransform()->SetParent(home->GetTransform(), false);
    auto di = a->AddComponent<CDragItem>();
    di->dragEndEventID = "END";
    auto* b = Widget("ui_b", 5, 0);
    b->GetTransform()->SetParent(home->GetTransform(), false);
    // 100 above home's centre, at screen (440, 460), so the two items can be picked up separately.
    b->GetTransform()->SetLocalPosition({0, 100, 0});
    auto mi = b->AddComponent<CMonDragDropItem>();
    mi->m_strEventID = "DROP";
    Tick();
    auto drag = [&](float x0, float y0, float x1) {
        Mouse(x0, y0);
        Input::InjectMouseButton(0, true);
        Tick();
        // A first move of 50 pixels with the button down gets the drag going before the pointer
        // jumps to its goal.
        Mouse(x0 + 50, y0);
        Tick();
        Mouse(x1, y0);
        Tick();
        Release();
    };
    drag(440, 360, 840);  // onto the slot
    EXPECT_EQ(Events(), "END|ui_slot|ui_a|ui_a");
    EXPECT_EQ(a->GetTransform()->GetParent(), slot->GetTransform());
    drag(440, 460, 640 + 500);  // over nothing: back home
    // The payload is the name of the surface, then that of the item. Over nothing the surface is
    // an empty string, not nil.
    EXPECT_EQ(Events(), "DROP={,ui_b}");
    EXPECT_EQ(b->GetTransform()->GetParent(), home->GetTransform());
    // Without a grid at home it stays where it was let go.
    drag(640 + 500, 460, 840);
    EXPECT_EQ(Events(), "DROP={ui_slot,ui_b}");
    EXPECT_EQ(b->GetTransform()->GetParent(), slot->GetTransform());
}

TEST_F(EventComponents, SaveTimeRaisesOnceWhenItRunsOut) {
    auto* go = Widget("ui_w");
    auto st = go->AddComponent<CSaveTime>();
    st->time = 0.5f;
    st->eventID = "T";
    st->targetKey = "up";
    // Four frames use up exactly 0.5 s, yet the event comes only with the fifth.
    Tick(4);
    EXPECT_EQ(Events(), "");
    Tick();
    EXPECT_EQ(Events(), "T|up|ui_w|ui_w");
    Tick(10);
    EXPECT_EQ(Events(), "");
    // Its time is left at the default, and the event comes with the very next frame. The first
    // component has already run out and stays silent beside it.
    auto zero = go->AddComponent<CSaveTime>();
    zero->eventID = "Z";
    Tick();
    EXPECT_EQ(Events(), "Z||ui_w|ui_w");
    Tick(6);
    EXPECT_EQ(Events(), "");
}

// A long press's key and a drop's event may be null (no key at all), which
// differs from an empty one: documents say so with null, and view copies keep it.
TEST_F(EventComponents, OptionalKeysLoadFromDocumentsAndSurviveACopy) {
    // The template below names its components by type and setField is looked up in the registry,
    // so the types have to be registered first.
    RegisterEventComponents();
    using json = nlohmann::json;
    const struct {
        json value;
        // The 7 is neither a string nor null: setField must return false and leave the earlier
        // "was" in place.
        std::optional<std::string> want;
    } cases[] = {{nullptr, std::nullopt}, {"", std::string()}, {"k", std::string("k")}, {7, std::string("was")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        Ref<engine::GameObject> root = engine::ObjectDocument::BuildTemplate(
            json{{"name", "root"},
                 {"components", json::array({{{"type", "CLongPress"}}, {{"type", "CMonDragDropItem"}}})}},
            "optional keys");
        ASSERT_TRUE(root);
        auto lp = root->GetComponent<CLongPress>();
        auto drop = root->GetComponent<CMonDragDropItem>();
        // Set to something other than the wanted values, so a null or an empty string that was
        // accepted but not stored would show up as "was".
        lp->targetKey = drop->m_strEventID = "was";
        const auto* lpType = engine::ComponentRegistry::Find("CLongPress");
        const auto* dropType = engine::ComponentRegistry::Find("CMonDragDropItem");
        const bool good = !c.value.is_number();
        EXPECT_EQ(lpType->setField(*lp, "targetKey", c.value), good);
        EXPECT_EQ(dropType->setField(*drop, "m_strEventID", c.value), good);
        // The copy is checked instead of the original, so one comparison covers both the loading
        // and the copying of an empty optional.
        Ref<engine::GameObject> copy = engine::GameObject::Instantiate(root.get());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetComponent<CLongPress>()->targetKey, c.want);
        EXPECT_EQ(copy->GetComponent<CMonDragDropItem>()->m_strEventID, c.want);
    }
}

}  // namespace
