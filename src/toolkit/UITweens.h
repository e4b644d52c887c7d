#pragma once
// The tween kinds: position, scale, rotation, alpha, colour, width, height.
// Each moves one property from `from` to `to` by the tweener's factor.

#include "engine/Color.h"
#include "engine/Vector3.h"
#include "toolkit/UITweener.h"

namespace toolkit {

class UIWidget;

// Begin<T>(go, duration): the tween of that kind on go (added when missing),
// reset and playing forward.
template <typename T>
engine::Ref<T> BeginTween(engine::GameObject* go, float duration) {
    engine::Ref<T> t = go->GetComponent<T>();
    if (!t) t = go->AddComponent<T>();
    t->duration = duration;
    t->ResetToBeginning();
    t->Play(true);
    return t;
}

class PositionTween : public UITweener {
public:
    engine::Vector3 from, to;
    bool worldSpace = false;
    void CopyFrom(const engine::Component& s) override;

protected:
    void OnUpdate(float f, bool) override;
};

class ScaleTween : public UITweener {
public:
    engine::Vector3 from{1, 1, 1}, to{1, 1, 1};
    void CopyFrom(const engine::Component& s) override;

protected:
    void OnUpdate(float f, bool) override;
};

class RotationTween : public UITweener {
public:
    engine::Vector3 from, to;  // Euler angles
    void CopyFrom(const engine::Component& s) override;

protected:
    void OnUpdate(float f, bool) override;
};

// On a widget, or else a panel, of the same object.
class AlphaTween : public UITweener {
public:
    float from = 1, to = 1;
    void CopyFrom(const engine::Component& s) override;

protected:
    void OnUpdate(float f, bool) override;
};

class ColorTween : public UITweener {
public:
    engine::Color from = engine::Color::white(), to = engine::Color::white();
    void CopyFrom(const engine::Component& s) override;

protected:
    void OnUpdate(float f, bool) override;
};

class WidthTween : public UITweener {
public:
    int from = 100, to = 100;
    void CopyFrom(const engine::Component& s) override;

protected:
    void OnUpdate(float f, bool) override;
};

class HeightTween : public UITweener {
public:
    int from = 100, to = 100;
    void CopyFrom(const engine::Component& s) override;

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace toolkit
