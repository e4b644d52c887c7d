#pragma once
// A list of callbacks run in order; a callback may remove itself (oneShot)
// or add others while the list runs.

#include <algorithm>
#include <functional>
#include <vector>

namespace toolkit {

class UIDelegate {
public:
    using Callback = std::function<void()>;
    void Add(Callback c, bool oneShot = false) { mItems.push_back({std::move(c), oneShot}); }
    void Clear() { mItems.clear(); }
    bool empty() const { return mItems.empty(); }
    size_t size() const { return mItems.size(); }
    void Execute() {
        const auto items = mItems;
        mItems.erase(std::remove_if(mItems.begin(), mItems.end(), [](const Item& i) { return i.oneShot; }),
                     mItems.end());
        for (const Item& i : items)
            if (i.fn) i.fn();
    }

private:
    struct Item {
        Callback fn;
        bool oneShot;
    };
    std::vector<Item> mItems;
};

}  // namespace toolkit
