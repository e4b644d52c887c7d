#pragma once
// Lays its children out in a table of `columns` columns (0: one row): each
// column is as wide as its widest child's widget bounds, each row as tall as
// its tallest, with padding around every cell. Rows go down (or up).

#include <functional>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"

namespace toolkit {

class UITableLayout : public engine::SwitchableComponent {
public:
    enum class Direction { Down, Up };
    enum class Sorting { None, Alphabetic };

    int columns = 0;
    Direction direction = Direction::Down;
    Sorting sorting = Sorting::None;
    engine::Vector2 padding;
    bool hideInactive = true;
    std::function<void()> onReposition;

    std::vector<engine::Transform*> GetChildList() const;
    void Reposition();
    void SetRepositionNextFrame() { mReposition = true; }

    static void DeclareFields(engine::Fields<UITableLayout>& f);

protected:
    void Start() override;
    void Update() override;

private:
    bool mReposition = false;
};

}  // namespace toolkit
