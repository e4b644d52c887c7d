#pragma once
// A progress bar whose foreground is a handle of `barSize` (the visible
// share) placed along the background at the value.

#include "engine/ComponentRegistry.h"
#include "toolkit/widgets/UIProgressBar.h"

namespace toolkit {

class UIScrollBar : public UIProgressBar {
public:
    float barSize() const { return mSize; }
    void SetBarSize(float s);
    void ForceUpdate() override;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;
    static void DeclareFields(engine::Fields<UIScrollBar>& f);

private:
    float mSize = 1;
};

}  // namespace toolkit
