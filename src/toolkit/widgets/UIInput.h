#pragma once
// A text field: takes typed text while selected, shows it on a label,
// submits on Return and can keep its value in the player preferences.
// Caret and selection are in UTF-16 code units.

#include <string>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/input/UIDelegate.h"
#include "toolkit/text/UILabel.h"

namespace toolkit {

class UIInput : public engine::SwitchableComponent {
public:
    static UIInput* current;

    engine::Ref<UILabel> label;
    int characterLimit = 0;  // 0: none
    std::string savedAs;     // player-preferences key; empty: not kept
    bool selectAllTextOnFocus = true;
    std::string submitEventID;
    std::string changeEventID;
    UIDelegate onSubmit;
    UIDelegate onChange;

    const std::string& value() const { return mValue; }
    // Cut to the limit; raises onChange when it differs.
    void SetValue(std::string v);
    bool isSelected() const { return mSelected; }
    void SetIsSelected(bool on);
    int cursorPosition() const { return mCaret; }
    void SetCursorPosition(int p);
    int selectionStart() const { return mSelStart; }
    int selectionEnd() const { return mCaret; }
    void SetSelection(int start, int end);
    std::string selectedText() const;
    // Runs the submit delegates and saves the value; only while selected.
    void Submit();
    void SaveValue();
    void LoadValue();
    // Inserts typed text at the caret (replacing the selection).
    void Insert(const std::string& text);

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIInput>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;

private:
    void UpdateLabel();
    std::string mValue;
    bool mSelected = false;
    int mCaret = 0;
    int mSelStart = 0;
};

}  // namespace toolkit
