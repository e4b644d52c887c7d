/*
 * Keeps the enabled drop roots in the order they were enabled and answers with the newest.
 * Disabling that one makes the previous one current again; with none enabled, root() is null.
 */
#include "toolkit/input/UIDropRoot.h"

#include <algorithm>
#include <vector>

#include "engine/Transform.h"

namespace toolkit {

namespace {
std::vector<UIDropRoot*>& Roots() {
    static std::vector<UIDropRoot*> roots;
    return roots;
}

}  // namespace

engine::Transform* UIDropRoot::root() { return Roots().empty() ? nullptr : Roots().back()->GetTransform(); }

void UIDropRoot::OnEnable() { Roots().push_back(this); }

void UIDropRoot::OnDisable() {
    auto& r = Roots();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

}  // namespace toolkit
