#pragma once
// The red-dot ids attached to a widget: a set kept as a list.

#include <algorithm>
#include <vector>

#include "engine/SwitchableComponent.h"

class UIRedData : public engine::SwitchableComponent {
public:
    std::vector<int> ids;

    void AddID(int id) {
        if (!Contains(id)) ids.push_back(id);
    }
    void RemoveID(int id) {
        auto it = std::find(ids.begin(), ids.end(), id);
        if (it != ids.end()) ids.erase(it);
    }
    bool Contains(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    bool IsEmpty() const { return ids.empty(); }
};
