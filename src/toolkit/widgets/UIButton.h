#pragma once
// A clickable button: state colours (and optional state sprites) and the
// click delegates, run once per click while no other click is running.

#include <string>

#include "engine/ComponentRegistry.h"
#include "toolkit/input/UIDelegate.h"
#include "toolkit/widgets/UIButtonColor.h"

namespace toolkit {

class UIButton : public UIButtonColor {
public:
    static UIButton* current;
    static std::string m_strLuaFnOpen;

    UIDelegate onClick;
    std::string normalSprite, hoverSprite, pressedSprite, disabledSprite;
    bool isEnabled() const override { return IsActiveAndEnabled() && mButtonEnabled; }
    void SetIsEnabled(bool on);
    void SetState(State s, bool immediate) override;
    int clickCount() const { return mClicks; }

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIButton>& f);
    void CopyFrom(const engine::Component& source) override;

private:
    bool mButtonEnabled = true;
    int mClicks = 0;
};

}  // namespace toolkit
