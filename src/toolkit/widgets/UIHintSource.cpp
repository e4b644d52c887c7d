/*
 * Turns hover and press messages into calls on the hint box. A hover start resets a timer that
 * Update advances; when it reaches delay, the text is shown at the UI camera's last world
 * position. A hover end, a press or disabling hides it, but only if mShown says this source has
 * asked for it.
 */
#include "toolkit/widgets/UIHintSource.h"

#include <algorithm>
#include <vector>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/text/UILabel.h"

namespace toolkit {

void UIHintSource::DeclareFields(engine::Fields<UIHintSource>& f) {
    f.Field("text", &UIHintSource::text).Field("delay", &UIHintSource::delay);
}

bool UIHintSource::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == UIMessage::Hover) {
        const bool* on = std::get_if<bool>(&arg);
        mHover = on && *on;
        mSince = 0;
        if (!mHover && mShown) {
            mShown = false;
            UIHintBox::Hide();
        }
        return true;
    }
    if (name == UIMessage::Press) {
        // Ending the hover here keeps the hint away after a press until a new hover message
        // arrives.
        mHover = false;
        if (mShown) UIHintBox::Hide();
        mShown = false;
        return true;
    }
    return false;
}

void UIHintSource::Update() {
    if (!mHover || mShown) return;
    mSince += engine::Time::GetUnscaledDeltaTime();
    if (mSince < delay) return;
    mShown = true;
    UIHintBox::Show(text, UICamera::lastWorldPosition);
}

void UIHintSource::OnDisable() {
    if (mShown) UIHintBox::Hide();
    mShown = mHover = false;
}

}  // namespace toolkit
