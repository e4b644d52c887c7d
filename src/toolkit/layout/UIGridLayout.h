#pragma once
// Lays its children out in cells of a fixed size, row by row (or column by
// column), up to maxPerLine per line (0: one line). Repositions when it
// starts, when asked, and on the frame after a change was announced.

#include <functional>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

namespace toolkit {

class UIGridLayout : public engine::SwitchableComponent {
public:
    enum class Arrangement { Horizontal, Vertical };
    enum class Sorting { None, Alphabetic };

    Arrangement arrangement = Arrangement::Horizontal;
    Sorting sorting = Sorting::None;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;
    bool hideInactive = true;
    std::function<void()> onReposition;

    // Ordinal order of the objects' names.
    static bool SortByName(const engine::Transform* a, const engine::Transform* b);
    // The children that take a cell, in layout order.
    std::vector<engine::Transform*> GetChildList() const;
    void Reposition();
    void SetRepositionNextFrame() { mReposition = true; }
    bool repositionPending() const { return mReposition; }

    static void DeclareFields(engine::Fields<UIGridLayout>& f);

protected:
    void Start() override;
    void Update() override;

private:
    bool mReposition = false;
};

}  // namespace toolkit
