/*
 * Holds an editable text with its caret and selection, fed by the messages that reach its object.
 * Typed text and deletions go through Insert, which builds the new text and hands it to SetValue;
 * that one cuts it to the limit, updates the label and raises the change events. Positions count
 * UTF-16 units while the value is stored as UTF-8, so the methods convert before they index. The
 * static current names the field whose delegates are running.
 */
#include "toolkit/widgets/UIInput.h"

#include "engine/ComponentFields.h"
#include "toolkit/input/UIEventHost.h"

#include <algorithm>

#include "engine/Key.h"
#include "engine/LocalStore.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"

namespace toolkit {

UIInput* UIInput::current = nullptr;

void UIInput::SetValue(std::string v) {
    std::u16string u = TextPrinter::ToUtf16(v);
    if (characterLimit > 0 && static_cast<int>(u.size()) > characterLimit) {
        // With a limit of 3, "ab" plus an emoji (4 units) is cut to 3, which leaves a lone high
        // half; that is dropped too and "ab" remains.
        u.resize(static_cast<size_t>(characterLimit));
        // Never leave half of a surrogate pair at the end.
        if (!u.empty() && u.back() >= 0xD800 && u.back() <= 0xDBFF) u.pop_back();
        v = TextPrinter::ToUtf8(u);
    }
    // Compared after the cut, so extra text beyond a full field raises no change.
    if (v == mValue) return;
    mValue = std::move(v);
    const int len = static_cast<int>(u.size());
    mCaret = std::min(mCaret, len);
    mSelStart = std::min(mSelStart, len);
    UpdateLabel();
    // The previous field is put back afterwards, so a delegate that changes another field still
    // finds its own in current.
    UIInput* was = current;
    current = this;
    onChange.Execute();
    current = was;
    engine::Ref<UIInput> self(this);
    if (!IsDestroyed()) UIEventHost::Raise(changeEventID, GetGameObject(), mValue);
}

// Selecting only asks the UI camera; mSelected turns true in ReceiveMessage, when the Select
// message comes.
void UIInput::SetIsSelected(bool on) {
    if (on)
        UICamera::SetSelectedObject(GetGameObject());
    else if (UICamera::selectedObject() == GetGameObject())
        UICamera::SetSelectedObject(nullptr);
    else
        mSelected = false;
}

void UIInput::SetCursorPosition(int p) { SetSelection(p, p); }

// Both ends are clamped to the text. start may lie after end, as end is where the caret goes;
// readers of the range order the two themselves.
void UIInput::SetSelection(int start, int end) {
    const int len = static_cast<int>(TextPrinter::ToUtf16(mValue).size());
    mSelStart = std::clamp(start, 0, len);
    mCaret = std::clamp(end, 0, len);
}

std::string UIInput::selectedText() const {
    const std::u16string u = TextPrinter::ToUtf16(mValue);
    const int a = std::min(mSelStart, mCaret), b = std::max(mSelStart, mCaret);
    return TextPrinter::ToUtf8(u.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

void UIInput::Insert(const std::string& text) {
    std::u16string u = TextPrinter::ToUtf16(mValue);
    const int a = std::min(mSelStart, mCaret), b = std::max(mSelStart, mCaret);
    std::u16string add;
    // Control characters such as line breaks are dropped; a tab is kept.
    for (char16_t c : TextPrinter::ToUtf16(text))
        if (c >= u' ' || c == u'\t') add.push_back(c);
    if (characterLimit > 0) {
        // The selected part is about to go, so it counts as free: limit 10, 8 units present and 3
        // selected leave room for 5.
        const int room = characterLimit - static_cast<int>(u.size()) + (b - a);
        if (room <= 0) return;
        if (static_cast<int>(add.size()) > room) add.resize(static_cast<size_t>(room));
    }
    u = u.substr(0, static_cast<size_t>(a)) + add + u.substr(static_cast<size_t>(b));
    const int caret = a + static_cast<int>(add.size());
    SetValue(TextPrinter::ToUtf8(u));
    // Must follow SetValue, because SetSelection clamps to the length of the stored value.
    SetSelection(caret, caret);
}

void UIInput::Submit() {
    if (!mSelected) return;
    UIInput* was = current;
    current = this;
    onSubmit.Execute();
    current = was;
    // Saved after the delegates, so a value they changed is the one stored.
    SaveValue();
    if (!IsDestroyed()) UIEventHost::Raise(submitEventID, GetGameObject(), mValue);
}

void UIInput::SaveValue() {
    if (!savedAs.empty()) engine::LocalStore::SetString(savedAs, mValue);
}

void UIInput::LoadValue() {
    // Goes through SetValue, so a stored text is cut to the limit and raises the change events
    // like any other.
    if (!savedAs.empty() && engine::LocalStore::HasKey(savedAs)) SetValue(engine::LocalStore::GetString(savedAs));
}

void UIInput::UpdateLabel() {
    if (label) label->SetText(mValue);
}

bool UIInput::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == UIMessage::Select) {
        const bool* on = std::get_if<bool>(&arg);
        mSelected = on && *on;
        if (mSelected && selectAllTextOnFocus) SetSelection(0, static_cast<int>(TextPrinter::ToUtf16(mValue).size()));
        return true;
    }
    if (!mSelected) return false;
    if (name == UIMessage::TextInput) {
        if (auto* s = std::get_if<std::string>(&arg)) Insert(*s);
        return true;
    }
    if (name == UIMessage::Key) {
        const int* k = std::get_if<int>(&arg);
        if (!k) return true;
        using engine::Key;
        const auto key = static_cast<Key>(*k);
        std::u16string u = TextPrinter::ToUtf16(mValue);
        if (key == Key::Return || key == Key::KeypadEnter) {
            Submit();
        } else if (key == Key::Backspace) {
            // Inserting nothing over a selection deletes it; without one, the unit or pair before
            // the caret is selected first.
            if (mSelStart != mCaret)
                Insert("");
            else if (mCaret > 0) {
                // A character outside the basic plane goes whole, both halves of its pair.
                const auto at = static_cast<size_t>(mCaret);
                const bool pair = at >= 2 && at <= u.size() && u[at - 1] >= 0xDC00 && u[at - 1] <= 0xDFFF &&
                                  u[at - 2] >= 0xD800 && u[at - 2] <= 0xDBFF;
                SetSelection(mCaret - (pair ? 2 : 1), mCaret);
                Insert("");
            }
        } else if (key == Key::LeftArrow) {
            // Moving the caret also drops the selection; at either end the clamp holds it in
            // place.
            SetCursorPosition(mCaret - 1);
        } else if (key == Key::RightArrow) {
            SetCursorPosition(mCaret + 1);
        } else if (key == Key::Escape) {
            SetIsSelected(false);
        }
        // While selected the field takes every key message, including keys it has no use for.
        return true;
    }
    return false;
}

void UIInput::Start() {
    LoadValue();
    // Needed even after LoadValue, as SetValue leaves the label alone when the value stays the
    // same.
    UpdateLabel();
}

void UIInput::DeclareFields(engine::Fields<UIInput>& f) {
    f.Field("label", &UIInput::label)
        .OwnTree()
        .Field("characterLimit", &UIInput::characterLimit)
        .Field("savedAs", &UIInput::savedAs)
        .Field("selectAllTextOnFocus", &UIInput::selectAllTextOnFocus)
        .Field("submitEventID", &UIInput::submitEventID)
        .Field("changeEventID", &UIInput::changeEventID);
}

void UIInput::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    // mValue is not a declared field, so it is copied here, without raising onChange. Caret and
    // selection are not copied.
    mValue = static_cast<const UIInput&>(source).mValue;
}

}  // namespace toolkit
