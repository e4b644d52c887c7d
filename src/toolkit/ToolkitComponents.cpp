#include "toolkit/ToolkitComponents.h"

#include <nlohmann/json.hpp>

#include "engine/BundleRefs.h"
#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "engine/JsonFields.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIDragDropItem.h"
#include "toolkit/input/UIDropContainer.h"
#include "toolkit/input/UIDropRoot.h"
#include "toolkit/input/UIEventRelay.h"
#include "toolkit/input/UIEventSink.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIObjectDragger.h"
#include "toolkit/layout/UICenterOnChild.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIFitToSide.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIPanelSpring.h"
#include "toolkit/layout/UIPinToSide.h"
#include "toolkit/layout/UIResizeHandle.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/layout/UITableLayout.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/layout/UIWrapContent.h"
#include "toolkit/render/UIAssetImport.h"
#include "toolkit/text/UIFont.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/text/UILocalizedLabel.h"
#include "toolkit/text/UITextTable.h"
#include "toolkit/tweens/AlphaTween.h"
#include "toolkit/tweens/ColorTween.h"
#include "toolkit/tweens/HeightTween.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/tweens/RotationTween.h"
#include "toolkit/tweens/ScaleTween.h"
#include "toolkit/tweens/UISpriteAnimation.h"
#include "toolkit/tweens/WidthTween.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIButtonColor.h"
#include "toolkit/widgets/UIChoiceEntry.h"
#include "toolkit/widgets/UIChoiceList.h"
#include "toolkit/widgets/UIHintBox.h"
#include "toolkit/widgets/UIHintSource.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UIOptionSaver.h"
#include "toolkit/widgets/UIProgressBar.h"
#include "toolkit/widgets/UIScrollBar.h"
#include "toolkit/widgets/UISlider.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UITexture.h"
#include "toolkit/widgets/UIToggle.h"

namespace toolkit {

namespace {

using json = nlohmann::json;

engine::Color ColorOf(const json& v) {
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(), v.size() > 3 ? v.at(3).get<float>() : 1};
}

// Fields every widget kind takes.
bool WidgetField(UIWidget& w, const std::string& f, const json& v) {
    if (f == "width" && v.is_number_integer())
        w.SetWidth(v.get<int>());
    else if (f == "height" && v.is_number_integer())
        w.SetHeight(v.get<int>());
    else if (f == "depth" && v.is_number_integer())
        w.SetDepth(v.get<int>());
    else if (f == "alpha" && v.is_number())
        w.SetAlpha(v.get<float>());
    else if (f == "color" && v.is_array() && v.size() >= 3)
        w.SetColor(ColorOf(v));
    else if (f == "pivot" && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 8)
        w.SetPivot(static_cast<UIWidget::Pivot>(v.get<int>()));
    else if (f == "isCalculateBounds" && v.is_boolean())
        w.isCalculateBounds = v.get<bool>();
    else
        return false;
    return true;
}

template <typename T>
bool TweenField(T& t, const std::string& f, const json& v) {
    if (f == "duration" && v.is_number())
        t.duration = v.get<float>();
    else if (f == "delay" && v.is_number())
        t.delay = v.get<float>();
    else if (f == "style" && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 2)
        t.style = static_cast<UITweener::Style>(v.get<int>());
    else if (f == "ignoreTimeScale" && v.is_boolean())
        t.ignoreTimeScale = v.get<bool>();
    else if (f == "tweenKey" && v.is_string())
        t.tweenKey = v.get<std::string>();
    else if (f == "eventID" && v.is_string())
        t.eventID = v.get<std::string>();
    else if (f == "interval" && v.is_number())
        t.interval = v.get<float>();
    else
        return false;
    return true;
}

template <typename E>
bool EnumField(E& e, const json& v, int last) {
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > last) return false;
    e = static_cast<E>(v.get<int>());
    return true;
}

void RegisterScrollComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIScrollView>("UIScrollView");
    ComponentRegistry::Register<UIPanelSpring>("UIPanelSpring");
    ComponentRegistry::Register<UIDragScrollView>("UIDragScrollView");
    ComponentRegistry::Register<UICenterOnChild>("UICenterOnChild");
    ComponentRegistry::Register<UIGridLayout>("UIGridLayout");
    ComponentRegistry::Register<UITableLayout>("UITableLayout");
    // The program above names its own wrap content "UIWrapContent".
    ComponentRegistry::Register<UIWrapContent>("toolkit.UIWrapContent");
    ComponentRegistry::Register<UIDragDropItem>("UIDragDropItem");
    ComponentRegistry::Register<UIDropContainer>("UIDropContainer");
    ComponentRegistry::Register<UIDropRoot>("UIDropRoot");
    ComponentRegistry::Register<UIChoiceList>("UIChoiceList");
    ComponentRegistry::Register<UIChoiceEntry>("UIChoiceEntry");
    ComponentRegistry::Register<UIObjectDragger>("UIObjectDragger");
    ComponentRegistry::Register<UIResizeHandle>("UIResizeHandle");
    ComponentRegistry::Register<UIPinToSide>("UIPinToSide");
    ComponentRegistry::Register<UIFitToSide>("UIFitToSide");
    ComponentRegistry::Register<UIHintBox>("UIHintBox");
    ComponentRegistry::Register<UIHintSource>("UIHintSource");
    ComponentRegistry::Register<UILocalizedLabel>("UILocalizedLabel");
    ComponentRegistry::Register<UIOptionSaver>("UIOptionSaver");
}

// An object of the component's own template tree named by a reference. A bar
// or a button that drove an object of another template would change that
// shared template from every copy, so such a reference is refused.
engine::GameObject* TreeObject(engine::Component& c, const json& v) {
    engine::Ref<engine::GameObject> go;
    if (!engine::BundleRefs::Read(v, go)) return nullptr;
    engine::GameObject* self = c.GetGameObject();
    if (!self || go->GetTransform()->GetRoot() != self->GetTransform()->GetRoot()) return nullptr;
    return go.get();
}

// A widget field: the referenced object's widget.
bool WidgetRef(engine::Component& c, const json& v, engine::Ref<UIWidget>& out) {
    engine::GameObject* go = TreeObject(c, v);
    engine::Ref<UIWidget> w = go ? go->GetComponent<UIWidget>() : nullptr;
    if (!w) return false;
    out = w;
    return true;
}

// Fields of every progress bar kind.
template <typename T>
bool ProgressBarField(T& b, const std::string& f, const json& v) {
    if (f == "foregroundWidget") return WidgetRef(b, v, b.foregroundWidget);
    if (f == "backgroundWidget") return WidgetRef(b, v, b.backgroundWidget);
    if (f == "fillDirection") return EnumField(b.fillDirection, v, 3);
    if (f == "numberOfSteps") return engine::JsonFields::ReadInt(v, b.numberOfSteps) && b.numberOfSteps >= 0;
    if (f == "value") {
        float x = 0;
        if (!engine::JsonFields::ReadFloat(v, x) || x < 0 || x > 1) return false;
        b.SetValue(x);
        return true;
    }
    return false;
}

bool SliderField(UISlider& s, const std::string& f, const json& v) {
    if (f == "thumb") {
        engine::GameObject* go = TreeObject(s, v);
        if (!go) return false;
        s.thumb = engine::Ref<engine::Transform>(go->GetTransform());
        return true;
    }
    return ProgressBarField(s, f, v);
}

bool ScrollBarField(UIScrollBar& s, const std::string& f, const json& v) {
    if (f == "barSize") {
        float x = 0;
        if (!engine::JsonFields::ReadFloat(v, x) || x < 0 || x > 1) return false;
        s.SetBarSize(x);
        return true;
    }
    return ProgressBarField(s, f, v);
}

// Fields of the state colours, which buttons take as well.
bool ButtonColorField(UIButtonColor& b, const std::string& f, const json& v) {
    if (f == "tweenTarget") {
        engine::GameObject* go = TreeObject(b, v);
        if (!go) return false;
        b.tweenTarget = engine::Ref<engine::GameObject>(go);
        return true;
    }
    if (f == "hover") return engine::JsonFields::ReadColor(v, b.hover);
    if (f == "pressed") return engine::JsonFields::ReadColor(v, b.pressed);
    if (f == "disabledColor") return engine::JsonFields::ReadColor(v, b.disabledColor);
    return false;
}

}  // namespace

void RegisterToolkitComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<UIViewRoot>("UIViewRoot", [](UIViewRoot& r, const std::string& f, const json& v) {
        if (f != "manualHeight" || !v.is_number_integer()) return false;
        r.manualHeight = v.get<int>();
        return true;
    });
    ComponentRegistry::Register<UICamera>("UICamera");
    ComponentRegistry::SetExecutionOrder<UICamera>(UICamera::kExecutionOrder);
    ComponentRegistry::Register<UIPanel>("UIPanel", [](UIPanel& p, const std::string& f, const json& v) {
        if (f == "depth" && v.is_number_integer())
            p.SetDepth(v.get<int>());
        else if (f == "alpha" && v.is_number())
            p.SetAlpha(v.get<float>());
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<UIWidget>("UIWidget", WidgetField);
    ComponentRegistry::Register<UIHitBox>("UIHitBox");
    ComponentRegistry::Register<UILabel>("UILabel", [](UILabel& l, const std::string& f, const json& v) {
        if (f == "text" && v.is_string())
            l.SetText(v.get<std::string>());
        else if (f == "fontSize" && v.is_number_integer())
            l.SetFontSize(v.get<int>());
        else if (f == "spacingX" && v.is_number_integer())
            l.SetSpacingX(v.get<int>());
        else if (f == "spacingY" && v.is_number_integer())
            l.SetSpacingY(v.get<int>());
        else if (f == "font")
            return UIAssetImport::SetLabelField(l, f, v);
        else if (f == "m_strUIFontName" && v.is_string())
            l.m_strUIFontName = v.get<std::string>();
        else if (f == "m_strFontName" && v.is_string())
            l.m_strFontName = v.get<std::string>();
        else
            return WidgetField(l, f, v);
        return true;
    });
    ComponentRegistry::Register<UIFont>("UIFont", UIAssetImport::SetFontField);
    ComponentRegistry::Register<UIAtlas>("UIAtlas", [](UIAtlas& a, const std::string& f, const json& v) {
        if (v.is_string() && (f == "textureAsset" || f == "hudShaderName" || f == "hudShaderGUID")) {
            (f == "textureAsset"    ? a.textureAsset
             : f == "hudShaderName" ? a.hudShaderName
                                    : a.hudShaderGUID) = v.get<std::string>();
            return true;
        }
        return UIAssetImport::SetAtlasField(a, f, v);
    });
    ComponentRegistry::Register<UISprite>("UISprite", [](UISprite& s, const std::string& f, const json& v) {
        if (f == "spriteName" && v.is_string())
            s.SetSpriteName(v.get<std::string>());
        else if (f == "atlasName" && v.is_string())
            s.m_atlasName = v.get<std::string>();  // loaded when the sprite starts
        else if (f == "type" && v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 3)
            s.SetType(static_cast<UIBasicSprite::Type>(v.get<int>()));
        else if (f == "fillAmount" && v.is_number())
            s.SetFillAmount(v.get<float>());
        else if (f == "atlas")
            return UIAssetImport::SetSpriteField(s, f, v);
        else
            return WidgetField(s, f, v);
        return true;
    });
    ComponentRegistry::Register<UITexture>("UITexture", [](UITexture& t, const std::string& f, const json& v) {
        if (f == "textureName" && v.is_string())
            t.m_textureName = v.get<std::string>();  // loaded when the widget starts
        else if (f == "m_loadType" && v.is_number_integer())
            t.m_loadType = v.get<int>();
        else if (f == "m_resource_folder" && v.is_string())
            t.m_resource_folder = v.get<std::string>();
        else if (f == "m_reloadOnStart" && v.is_boolean())
            t.m_reloadOnStart = v.get<bool>();
        else if (f == "mainTexture" || f == "uvRect")
            return UIAssetImport::SetTextureField(t, f, v);
        else
            return WidgetField(t, f, v);
        return true;
    });
    ComponentRegistry::Register<UIButtonColor>("UIButtonColor", ButtonColorField);
    ComponentRegistry::Register<UIButton>("UIButton", [](UIButton& b, const std::string& f, const json& v) {
        if (f == "btnKey") return engine::JsonFields::ReadString(v, b.btnKey);
        if (f == "eventID") return engine::JsonFields::ReadString(v, b.eventID);
        if (f == "normalSprite") return engine::JsonFields::ReadString(v, b.normalSprite);
        return ButtonColorField(b, f, v);
    });
    ComponentRegistry::Register<UIToggle>("UIToggle", [](UIToggle& t, const std::string& f, const json& v) {
        if (f == "group" && v.is_number_integer())
            t.group = v.get<int>();
        else if (f == "startsActive" && v.is_boolean())
            t.startsActive = v.get<bool>();
        else if (f == "optionCanBeNone" && v.is_boolean())
            t.optionCanBeNone = v.get<bool>();
        else if (f == "eventID" && v.is_string())
            t.eventID = v.get<std::string>();
        else if (f == "targetKey" && v.is_string())
            t.targetKey = v.get<std::string>();
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<UIInput>("UIInput", [](UIInput& i, const std::string& f, const json& v) {
        if (f == "characterLimit" && v.is_number_integer())
            i.characterLimit = v.get<int>();
        else if (f == "savedAs" && v.is_string())
            i.savedAs = v.get<std::string>();
        else if (f == "submitEventID" && v.is_string())
            i.submitEventID = v.get<std::string>();
        else if (f == "changeEventID" && v.is_string())
            i.changeEventID = v.get<std::string>();
        else
            return false;
        return true;
    });
    ComponentRegistry::Register<UIProgressBar>("UIProgressBar", ProgressBarField<UIProgressBar>);
    ComponentRegistry::Register<UISlider>("UISlider", SliderField);
    ComponentRegistry::Register<UIScrollBar>("UIScrollBar", ScrollBarField);
    ComponentRegistry::Register<PositionTween>("PositionTween", TweenField<PositionTween>);
    ComponentRegistry::Register<ScaleTween>("ScaleTween", TweenField<ScaleTween>);
    ComponentRegistry::Register<RotationTween>("RotationTween", TweenField<RotationTween>);
    ComponentRegistry::Register<AlphaTween>("AlphaTween", TweenField<AlphaTween>);
    ComponentRegistry::Register<ColorTween>("ColorTween", TweenField<ColorTween>);
    ComponentRegistry::Register<WidthTween>("WidthTween", TweenField<WidthTween>);
    ComponentRegistry::Register<HeightTween>("HeightTween", TweenField<HeightTween>);
    ComponentRegistry::Register<UISpriteAnimation>("UISpriteAnimation",
                                                   [](UISpriteAnimation& a, const std::string& f, const json& v) {
                                                       if (f == "namePrefix" && v.is_string())
                                                           a.namePrefix = v.get<std::string>();
                                                       else if (f == "framesPerSecond" && v.is_number_integer())
                                                           a.framesPerSecond = v.get<int>();
                                                       else if (f == "loop" && v.is_boolean())
                                                           a.loop = v.get<bool>();
                                                       else
                                                           return false;
                                                       return true;
                                                   });
    ComponentRegistry::Register<UIEventSink>("UIEventSink");
    ComponentRegistry::Register<UIEventRelay>("UIEventRelay");
    RegisterScrollComponents();
    RegisterViewHelperComponents();
    RegisterHelperComponents();
}

}  // namespace toolkit
