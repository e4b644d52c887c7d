// A view template named by component types and fields, built through the
// engine's registry and added under the UI; the root's container children.

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/ObjectDocument.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UICameraPan.h"
#include "toolkit/input/UICameraPanSurface.h"
#include "toolkit/input/UIKeyTrigger.h"
#include "toolkit/layout/UICenterOnChild.h"
#include "toolkit/layout/UIPixelPerfectCamera.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/layout/UIViewportFollower.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/tweens/UIAnimationTrigger.h"
#include "toolkit/tweens/UITweenTrigger.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIColorChooser.h"
#include "toolkit/widgets/UIDebugOverlay.h"

using support::ToolkitFixture;
using namespace toolkit;

// Builds objects from JSON documents that name component types and fields, then checks what
// arrives on the live components. A document is parsed, turned into a template by
// ObjectDocument::BuildTemplate and, in several tests, copied under the UI with AddChild or
// Instantiate, so both loading and copying are covered. Each test calls RegisterToolkitComponents
// first, because the type names in the documents are looked up in the engine's registry. One test
// skips document fields and calls a type's setField directly to see refused values.
class Template : public ToolkitFixture {};

TEST_F(Template, ViewFromADocumentJoinsTheUiWithItsFields) {
    RegisterToolkitComponents();
    const auto doc = nlohmann::json::parse(R"({
      "name": "ui_shop", "layer": 0,
      "components": [ { "type": "UIPanel", "fields": { "depth": 3 } } ],
      "children": [ { "name": "ui_title",
        "components": [ { "type": "UILabel", "fields": { "text": "Shop", "fontSize": 24, "width": 200, "depth": 2 } },
                        { "type": "UIButton", "fields": { "btnKey": "close", "eventID": "SHOP" } } ] } ] })");
    engine::Ref<engine::GameObject> templ = engine::ObjectDocument::BuildTemplate(doc, "test");
    ASSERT_TRUE(templ);
    engine::Transform* main = root->GetComponent<UIViewRoot>()->GetContainer("Container_Main");
    // Asking for the container by name creates it when it is not there yet, already on the UI
    // layer.
    EXPECT_EQ(main->GetGameObject()->GetLayer(), kLayer);
    EXPECT_EQ(root->GetComponent<UIViewRoot>()->GetContainer("Container_Main"), main);  // found, not made again

    auto view = UIKit::AddChild(main->GetGameObject(), templ.get());
    // The document says layer 0, so the layer comes from the parent the view was added under. The
    // title below checks that children are moved too, not just the top object.
    EXPECT_EQ(view->GetLayer(), kLayer);
    EXPECT_EQ(view->GetTransform()->GetLocalScale(), engine::Vector3::one());
    auto title = view->GetTransform()->Find("ui_title")->GetGameObject();
    EXPECT_EQ(title->GetLayer(), kLayer);
    auto label = title->GetComponent<UILabel>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Shop");
    EXPECT_EQ(label->fontSize(), 24);
    EXPECT_EQ(label->width(), 200);
    // The label belongs to the panel on the view itself, the nearest one above it, and not to a
    // panel further up.
    EXPECT_EQ(label->panel(), view->GetComponent<UIPanel>().get());
    // The panel's depth counts in thousands and the widget's own depth is added: 3 * 1000 + 2 =
    // 3002. A widget in a higher panel therefore sorts above one with a slightly larger depth in a
    // lower panel.
    EXPECT_EQ(label->raycastDepth(), 3002);
    EXPECT_EQ(title->GetComponent<UIButton>()->btnKey, "close");

    // A loose object on the UI layer attaches under the root drawing it.
    auto loose = engine::GameObject::Create("loose");
    loose->SetLayer(kLayer);
    loose->GetTransform()->SetLocalPosition({5, 5, 5});
    // The root is found through the object's layer, as the loose object has no parent to start
    // from. Attaching also clears its local position, so the 5, 5, 5 set above does not survive.
    EXPECT_TRUE(UIKit::AttachToUIHierarchy(loose.get()));
    EXPECT_EQ(loose->GetTransform()->GetParent(), root->GetTransform());
    EXPECT_EQ(loose->GetTransform()->GetLocalPosition(), engine::Vector3::zero());
    auto other = engine::GameObject::Create("other");
    // No UI root draws layer 9, so there is nothing to attach to and the call reports false.
    other->SetLayer(9);
    EXPECT_FALSE(UIKit::AttachToUIHierarchy(other.get()));
}

TEST_F(Template, CameraAndViewHelpersBuildByNameWithTheirFields) {
    RegisterToolkitComponents();
    // Enum fields are given as numbers and vectors as arrays: contentPivot 8 is BottomRight,
    // alignment 3 is Left, dragEffect 1 is Momentum, and [1, 0] becomes a Vector2. Two of the
    // components have no fields entry, which is allowed and still creates them.
    const auto doc = nlohmann::json::parse(R"({
      "name": "ui_map",
      "components": [ { "type": "UIScrollView", "fields": { "contentPivot": 8 } },
                      { "type": "UICenterOnChild", "fields": { "alignment": 3 } },
                      { "type": "UICameraPan", "fields": { "scale": [1, 0], "dragEffect": 1, "momentumAmount": 35,
                                                           "smoothDragStart": false } },
                      { "type": "UICameraPanSurface" },
                      { "type": "UIViewportFollower", "fields": { "fullSize": 4 } },
                      { "type": "UIPixelPerfectCamera", "fields": { "unitsPerPixel": 2 } },
                      { "type": "UIColorChooser", "fields": { "resolution": 32 } },
                      { "type": "UIDebugOverlay" } ] })");
    engine::Ref<engine::GameObject> t = engine::ObjectDocument::BuildTemplate(doc, "test");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetComponent<UIScrollView>()->contentPivot, UIWidget::Pivot::BottomRight);
    EXPECT_EQ(t->GetComponent<UICenterOnChild>()->alignment, UIWidget::Pivot::Left);
    auto pan = t->GetComponent<UICameraPan>();
    EXPECT_EQ(pan->scale, engine::Vector2(1, 0));
    EXPECT_EQ(pan->dragEffect, UICameraPan::DragEffect::Momentum);
    EXPECT_EQ(pan->momentumAmount, 35);
    EXPECT_FALSE(pan->smoothDragStart);
    EXPECT_TRUE(t->GetComponent<UICameraPanSurface>());
    EXPECT_EQ(t->GetComponent<UIViewportFollower>()->fullSize, 4);
    EXPECT_EQ(t->GetComponent<UIPixelPerfectCamera>()->unitsPerPixel, 2);
    EXPECT_EQ(t->GetComponent<UIColorChooser>()->resolution, 32);
    EXPECT_TRUE(t->GetComponent<UIDebugOverlay>());
}

// A value a field's rules refuse is not set and leaves the field as it was
// (a font size or step count used to be written before it was checked).
TEST_F(Template, RefusedFieldValuesLeaveTheFieldAsItWas) {
    RegisterToolkitComponents();
    // Each row breaks one rule of its field: a size of zero or below, a negative count, a number
    // outside its range, an enum number with no member, or text where a number belongs. Pivot 9,
    // for example, is one past BottomRight, which is 8.
    const struct {
        const char* type;
        const char* field;
        nlohmann::json value;
    } cases[] = {
        {"UIFont", "size", 0},
        {"UIFont", "texWidth", -4},
        {"UIFont", "dynamicFontSize", 0},
        {"UIProgressBar", "numberOfSteps", -1},
        {"UIProgressBar", "value", 1.5},
        {"UIAtlas", "pixelSize", 0},
        {"UIPanel", "alpha", 2},
        {"UIWidget", "pivot", 9},
        {"AlphaTween", "style", 3},
        {"UILabel", "fontSize", "big"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks in the loop share the same source
        // lines.
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const engine::ComponentType* t = engine::ComponentRegistry::Find(c.type);
        ASSERT_NE(t, nullptr);
        // A new object for each row keeps one case from affecting the next.
        engine::Ref<engine::GameObject> go = engine::ObjectDocument::BuildTemplate(
            nlohmann::json{{"name", "t"}, {"components", {{{"type", c.type}}}}}, "test");
        engine::Component* comp = nullptr;
        // The type is known only by its name at run time, so GetComponent<T> cannot be used. The
        // loop goes through the components and picks the one whose registered type is the one
        // looked up.
        for (auto& x : go->GetComponents<engine::Component>())
            if (x->GetComponentType() == t) comp = x.get();
        ASSERT_NE(comp, nullptr);
        const engine::FieldInfo* f = t->FindField(c.field);
        // Shows that the field name is known, so the false returned below comes from the value and
        // not from a misspelled name.
        ASSERT_NE(f, nullptr);
        // The field's own save function turns its value into JSON, so one comparison before and
        // after serves ints, floats, enums and the rest.
        const nlohmann::json before = f->save(*comp);
        EXPECT_FALSE(t->setField(*comp, c.field, c.value));
        EXPECT_EQ(f->save(*comp), before);
    }
}

// Fields whose document form the declared kinds do not cover (a direction of
// -1..1, any key code) load by hand, refuse what they refused before, and
// survive the copy every view is made from.
TEST_F(Template, HandReadFieldsLoadRefuseAndCopy) {
    RegisterToolkitComponents();
    // The top object holds values that must load and the child named bad holds values that must be
    // refused. Both sit in one document to show that a refused field does not stop the build.
    const auto doc = nlohmann::json::parse(R"({
      "name": "ui_keys",
      "components": [ { "type": "UITweenTrigger", "fields": { "playDirection": -1, "tweenGroup": 2 } },
                      { "type": "UIAnimationTrigger", "fields": { "playDirection": 0, "clipName": "open" } },
                      { "type": "UIKeyTrigger", "fields": { "keyCode": 300, "modifier": 2 } } ],
      "children": [ { "name": "bad",
        "components": [ { "type": "UITweenTrigger", "fields": { "playDirection": 2 } },
                        { "type": "UIKeyTrigger", "fields": { "keyCode": -1 } } ] } ] })");
    engine::Ref<engine::GameObject> t = engine::ObjectDocument::BuildTemplate(doc, "test");
    ASSERT_TRUE(t);
    auto bad = t->GetTransform()->Find("bad")->GetGameObject();
    // Direction 2 lies outside -1..1 and key code -1 is negative, so both fields keep the defaults
    // they were created with.
    EXPECT_EQ(bad->GetComponent<UITweenTrigger>()->playDirection, PlayDirection::Forward);
    EXPECT_EQ(bad->GetComponent<UIKeyTrigger>()->keyCode, engine::Key::None);

    // The checks below read the copy and not the template, so a field that loaded but was left out
    // of copying would show up here.
    auto copy = engine::GameObject::Instantiate(t.get(), root->GetTransform());
    ASSERT_TRUE(copy);
    // The three directions map as -1 to Reverse, 0 to Toggle and, as the default above shows,
    // Forward for the remaining one.
    EXPECT_EQ(copy->GetComponent<UITweenTrigger>()->playDirection, PlayDirection::Reverse);
    EXPECT_EQ(copy->GetComponent<UITweenTrigger>()->tweenGroup, 2);
    EXPECT_EQ(copy->GetComponent<UIAnimationTrigger>()->playDirection, PlayDirection::Toggle);
    EXPECT_EQ(copy->GetComponent<UIAnimationTrigger>()->clipName, "open");
    // The code is compared through a cast, so the test asks for the exact number 300 to survive
    // both loading and copying.
    EXPECT_EQ(copy->GetComponent<UIKeyTrigger>()->keyCode, static_cast<engine::Key>(300));
    EXPECT_EQ(copy->GetComponent<UIKeyTrigger>()->modifier, UIKeyTrigger::Modifier::Shift);
}

// Layout from a document: the pivot places the widget where the document
// puts it whatever the key order (size and pivot both given), panel clipping
// and label layout fields take, and a copy keeps them.
TEST_F(Template, PivotClippingAndLabelLayoutComeFromTheDocument) {
    RegisterToolkitComponents();
    // The corner lists its pivot before its size and the text lists its size first, so both key
    // orders are tried. If setting a size or pivot shifted the object, one of the two would end up
    // away from its given position.
    const auto doc = nlohmann::json::parse(R"({
      "name": "ui_box", "layer": 0,
      "components": [ { "type": "UIPanel", "fields": {
          "clipping": 1, "baseClipRegion": [10, 20, 300, 200], "clipSoftness": [4, 6] } } ],
      "children": [
        { "name": "corner", "position": [-100, 50, 0],
          "components": [ { "type": "UIWidget", "fields": { "pivot": 0, "width": 200, "height": 80 } } ] },
        { "name": "text", "position": [0, 0, 0],
          "components": [ { "type": "UILabel", "fields": { "width": 120, "height": 40, "pivot": 8,
              "alignment": 4, "overflowMethod": 1, "maxLineCount": 2, "useEmojis": true, "text": "a b" } } ] } ] })");
    engine::Ref<engine::GameObject> templ = engine::ObjectDocument::BuildTemplate(doc, "test");
    ASSERT_TRUE(templ);
    auto view = UIKit::AddChild(panelGo.get(), templ.get());
    // Runs the same checks on the built view and on a copy of it. An ASSERT inside a lambda leaves
    // only that call, so a failure on the view does not keep the copy from being checked.
    auto check = [](engine::GameObject* v) {
        auto corner = v->GetTransform()->Find("corner");
        auto w = corner->GetGameObject()->GetComponent<UIWidget>();
        ASSERT_TRUE(w);
        EXPECT_EQ(corner->GetLocalPosition(), engine::Vector3(-100, 50, 0));
        EXPECT_EQ(w->pivot(), UIWidget::Pivot::TopLeft);
        // The top-left corner at the position; the box reaches right and down.
        const auto c = w->localCorners();
        // Corner 0 is the bottom left and corner 2 the top right, both relative to the pivot. With
        // the pivot at the top left of a 200 by 80 box, they are (0, -80) and (200, 0).
        EXPECT_EQ(c[0], engine::Vector3(0, -80, 0));
        EXPECT_EQ(c[2], engine::Vector3(200, 0, 0));
        auto panel = v->GetComponent<UIPanel>();
        EXPECT_EQ(panel->clipping(), UIPanel::Clipping::SoftClip);
        EXPECT_EQ(panel->baseClipRegion(), engine::Vector4(10, 20, 300, 200));
        EXPECT_EQ(panel->clipSoftness(), engine::Vector2(4, 6));
        auto label = v->GetTransform()->Find("text")->GetGameObject()->GetComponent<UILabel>();
        ASSERT_TRUE(label);
        // The label's pivot is its bottom right corner, yet its position stays at the document's
        // zero: the box moves around the pivot, not the pivot around the box.
        EXPECT_EQ(label->GetTransform()->GetLocalPosition(), engine::Vector3::zero());
        EXPECT_EQ(label->pivot(), UIWidget::Pivot::BottomRight);
        EXPECT_EQ(label->alignment(), TextPrinter::Alignment::Justified);
        EXPECT_EQ(label->overflowMethod(), UILabel::Overflow::ClampContent);
        EXPECT_EQ(label->maxLineCount(), 2);
        EXPECT_TRUE(label->useEmojis());
    };
    check(view.get());
    // The copy is made from the live view and not from the template, so values already applied to
    // a view must carry over. The temporary reference lasts until the full expression ends, which
    // keeps the pointer valid during the call.
    check(engine::GameObject::Instantiate(view.get(), panelGo->GetTransform()).get());
}
