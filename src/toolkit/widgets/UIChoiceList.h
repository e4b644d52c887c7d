#pragma once
// A drop-down choice: a click on the widget opens a column of entries (one
// child object each, with a label when a font is set) below it; a click on
// an entry makes it the value, raises onChange and closes the column. A
// click anywhere else closes it without a change.

#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/input/UIDelegate.h"
#include "toolkit/text/FontFace.h"

namespace toolkit {

class UIChoiceList : public engine::SwitchableComponent {
public:
    static UIChoiceList* current;

    std::vector<std::string> items;
    int itemHeight = 30;
    int fontSize = 16;
    engine::Ref<FontFace> font;
    UIDelegate onChange;

    const std::string& value() const { return mValue; }
    // Items not in the list are refused (false).
    bool SetValue(const std::string& v);
    void AddItem(std::string item) { items.push_back(std::move(item)); }
    void Clear() { items.clear(); }

    bool isOpen() const { return mPopup.get() != nullptr; }
    engine::GameObject* popup() const { return mPopup.get(); }
    void Show();
    void Close();

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIChoiceList>& f);
    void CopyFrom(const engine::Component& source) override;

protected:
    void Start() override;
    void OnDisable() override { Close(); }

private:
    friend class UIChoiceEntry;
    void Pick(const std::string& v);
    std::string mValue;
    engine::Ref<engine::GameObject> mPopup;
};

}  // namespace toolkit
