// The toolkit's classes through the script exports: the value-binding
// names read and write the real members, and scripts drive the controls.

#include "toolkit/ToolkitComponents.h"
#include "toolkit/ToolkitScriptFixture.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UIToggle.h"
#include "toolkit/widgets/UISprite.h"

using support::ToolkitFixture;
using namespace toolkit;

// Exports widgets, labels, buttons, tweens, inputs and toggles to Lua and checks the bridge from
// both sides: what a script writes is read back through C++ getters, and what C++ changes is read
// by a script. Objects are built with the fixture's Add, bound to a Lua name and then driven by
// Run, whose returned text also carries script errors. Later tests go past plain values to object
// references, copies of whole objects, click callbacks and curve tables.
class ScriptExport : public support::ToolkitScriptFixture {
protected:
    void SetUp() override {
        ToolkitScriptFixture::SetUp();
        script::BindList list;
        TOOLKIT_EXPORT(UIWidget);
        TOOLKIT_EXPORT(UIPanel);
        TOOLKIT_EXPORT(UICamera);
        TOOLKIT_EXPORT(UIBasicSprite);
        TOOLKIT_EXPORT(UISprite);
        TOOLKIT_EXPORT(UILabel);
        TOOLKIT_EXPORT(TextPrinter);
        TOOLKIT_EXPORT(UIButtonColor);
        TOOLKIT_EXPORT(UIButton);
        TOOLKIT_EXPORT(UITweener);
        TOOLKIT_EXPORT(PositionTween);
        TOOLKIT_EXPORT(UIInput);
        TOOLKIT_EXPORT(UIToggle);
        // Takes the finished list, so a class must be exported above this call to be reachable
        // from the tests' scripts.
        StartScripts(list);
    }
    // Runs code with `obj` bound to the object's component of the given type.
};

TEST_F(ScriptExport, ValueBindingNamesReachTheMembers) {
    auto sprite = Add<UISprite>("s", 0, 0, 10, 10, 1);
    auto label = Add<UILabel>("l", 0, 0, 10, 10, 2);
    auto button = sprite->GetGameObject()->AddComponent<UIButton>();
    Bind("sprite", sprite);
    Bind("label", label);
    Bind("button", button);
    // One chunk writes to three classes and reads one value back from each, which covers both
    // directions of the binding. The C++ getters below then show that the writes reached the real
    // objects and not just script-side copies.
    EXPECT_EQ(Run("sprite.width = 120 sprite.height = 30 sprite.alpha = 0.5 sprite.spriteName = 'box' "
                  "label.text = 'hi' label.fontSize = 22 label.spacingX = 2 label.spacingY = 3 "
                  "button.btnKey = 'k' button.eventID = 'E' button.normalSprite = 'n' "
                  "return sprite.width .. ',' .. label.text .. ',' .. button.btnKey"),
              "120,hi,k");
    EXPECT_EQ(sprite->width(), 120);
    EXPECT_EQ(sprite->height(), 30);
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.5f);
    EXPECT_EQ(sprite->spriteName(), "box");
    EXPECT_EQ(label->text(), "hi");
    EXPECT_EQ(label->fontSize(), 22);
    EXPECT_EQ(label->spacingX(), 2);
    EXPECT_EQ(label->spacingY(), 3);
    EXPECT_EQ(button->eventID, "E");
    EXPECT_EQ(button->normalSprite, "n");
    // Read-only from scripts.
    EXPECT_NE(Run("button.IsPressedNow = true").find("error"), std::string::npos);
}

TEST_F(ScriptExport, ColorLastKeepsTheColourBeforeTheLastChange) {
    auto sprite = Add<UISprite>("s", 0, 0, 10, 10, 1);
    Bind("sprite", sprite);
    sprite->SetColor(engine::Color::red());
    sprite->SetColor(engine::Color::green());
    sprite->SetColor(engine::Color::green());  // no change: the previous colour stays red
    EXPECT_EQ(sprite->colorLast(), engine::Color::red());
    // The last change was from red to green, so the script sees red: r is 1 and g is 0.
    EXPECT_EQ(Run("local c = sprite.colorLast return c.r .. ',' .. c.g"), "1,0");
    EXPECT_NE(Run("sprite.colorLast = sprite.color").find("error"), std::string::npos);
}

TEST_F(ScriptExport, InputLabelAndToggleCheckAreSetFromScriptsAndFollowTheirCopies) {
    toolkit::RegisterToolkitComponents();  // copies go through the declared fields
    auto field = Add<UIWidget>("field", 0, 0, 200, 40, 1);
    auto in = field->GetGameObject()->AddComponent<UIInput>();
    auto text = Add<UILabel>("text", 0, 0, 200, 40, 2, field->GetGameObject());
    auto box = Add<UIWidget>("box", 0, 100, 40, 40, 1);
    auto toggle = box->GetGameObject()->AddComponent<UIToggle>();
    auto check = Add<UISprite>("check", 0, 100, 40, 40, 2, box->GetGameObject());
    // The value is set while the input has no label assigned, so the input has to hold it until
    // the script supplies one.
    in->SetValue("typed");
    Bind("input", in);
    Bind("text", text);
    Bind("toggle", toggle);
    // The check is bound as a game object and not as a sprite, because activeSprite holds a game
    // object.
    Bind("check", engine::Ref<engine::GameObject>(check->GetGameObject()));
    // Reading each member back and comparing it with the bound global shows that two script
    // handles to one object count as equal.
    EXPECT_EQ(Run("input.label = text toggle.activeSprite = check "
                  "return tostring(input.label == text) .. ',' .. tostring(toggle.activeSprite == check)"),
              "true,true");
    EXPECT_EQ(in->label, text);
    // Assigning the label is enough to show the value already held: "typed" appears without
    // another SetValue and before any step.
    EXPECT_EQ(text->text(), "typed");
    EXPECT_EQ(toggle->activeSprite.get(), check->GetGameObject());
    EXPECT_FALSE(check->GetGameObject()->GetActiveSelf());  // off: the check is hidden
    Step(1);                                                // started: a change shows at once
    toggle->SetValue(true);
    EXPECT_TRUE(check->GetGameObject()->GetActiveSelf());
    // A copy points at its own label and check, not at the original's.
    for (engine::GameObject* source : {field->GetGameObject(), box->GetGameObject()}) {
        // The first pass copies the input's object and the second the toggle's; the branch below
        // tells them apart by whether the copy has a UIInput.
        engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(source, panelGo->GetTransform());
        if (engine::Ref<UIInput> ci = copy->GetComponent<UIInput>()) {
            ASSERT_TRUE(ci->label);
            // The expected label is looked up by child name inside the copy. A reference copied as
            // it stood would still lead to the child of the source object.
            EXPECT_EQ(ci->label->GetGameObject(), copy->GetTransform()->Find("text")->GetGameObject());
        } else {
            engine::Ref<UIToggle> ct = copy->GetComponent<UIToggle>();
            ASSERT_TRUE(ct && ct->activeSprite);
            EXPECT_EQ(ct->activeSprite.get(), copy->GetTransform()->Find("check")->GetGameObject());
        }
    }
}

TEST_F(ScriptExport, ScriptsDriveClicksNotifyAndTweenCurves) {
    auto w = Add("b", 0, 0, 100, 100, 1);
    auto button = w->GetGameObject()->AddComponent<UIButton>();
    Bind("button", button);
    Bind("go", engine::Ref<engine::GameObject>(w->GetGameObject()));
    // The first notification raises clicks to 1, and the second is dropped because notifying is
    // switched off, so the count stays there. The switch belongs to UICamera and not to the
    // button, so the chunk turns it on again before it ends. The returned text joins that 1 with
    // the answer for the point 640, 360.
    EXPECT_EQ(Run("clicks = 0 button:AddClick(function() clicks = clicks + 1 end) UICamera.Notify(go, 'OnClick') "
                  "UICamera.ToggleNotify(false) UICamera.Notify(go, 'OnClick') UICamera.ToggleNotify(true) "
                  "return tostring(clicks) .. tostring(UICamera.IsOverUI(640, 360))"),
              "1true");
    auto tween = w->GetGameObject()->AddComponent<PositionTween>();
    Bind("tween", tween);
    // The second number of a key is its incoming tangent and not its value: {1, 2} gives inTangent
    // 2 and leaves value at 0. That is why the curve evaluates to 0 at 2.
    EXPECT_EQ(Run("tween:SetAnimationCurve({{0, 0, 0, 0}, {1, 2}}) return tween:EvaluateCurve(2)"), "0");
    ASSERT_EQ(tween->animationCurve.length(), 2);
    EXPECT_EQ(tween->animationCurve.keys()[1].inTangent, 2.0f);
    EXPECT_EQ(tween->animationCurve.keys()[1].value, 0.0f);
    EXPECT_NE(Run("tween:SetAnimationCurve({{0, 0}, 5})").find("each key must be a table"), std::string::npos);
    // The old two keys are gone as well: a new table replaces the curve instead of adding to it.
    // {0, 0} is stored before the 5 raises the error, which leaves a length of 1.
    EXPECT_EQ(tween->animationCurve.length(), 1);  // the key before the failure stays
}
