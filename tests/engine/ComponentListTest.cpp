// An object's component list keeps its first few handles inside the object:
// order, lookups and release must read the same whether the list is inside,
// grown out onto the heap, or back inside after shrinking. Components share
// their object's name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SwitchableComponent.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

int g_freed = 0;

class Part : public SwitchableComponent {
public:
    int index = -1;
    ~Part() override { ++g_freed; }
};
class Other : public SwitchableComponent {};

class ComponentListTest : public support::EngineHarness {
public:
    void SetUp() override {
        EngineHarness::SetUp();
        g_freed = 0;
    }
    static std::vector<int> Indices(const GameObject& go) {
        std::vector<int> out;
        for (const Ref<Part>& p : go.GetComponents<Part>()) out.push_back(p->index);
        return out;
    }
};

}  // namespace

TEST_F(ComponentListTest, GrowsPastItsInlineSizeAndShrinksBackKeepingOrder) {
    Ref<GameObject> go = GameObject::Create("host");
    ASSERT_TRUE(go->GetAllComponents().IsInline());
    const int n = static_cast<int>(ComponentList::kInline) * 3;
    std::vector<Part*> parts;
    for (int i = 0; i < n; ++i) {
        Ref<Part> p = go->AddComponent<Part>();
        p->index = i;
        parts.push_back(p.get());
        if (i == 1) go->AddComponent<Other>();  // a component of another type between them
    }
    const ComponentList& list = go->GetAllComponents();
    EXPECT_FALSE(list.IsInline());
    ASSERT_EQ(list.size(), static_cast<size_t>(n + 2));
    EXPECT_EQ(list[0].get(), go->GetTransform());
    std::vector<int> all;
    for (int i = 0; i < n; ++i) all.push_back(i);
    EXPECT_EQ(Indices(*go), all);

    // Remove from the front, the middle and the end: the rest keep their order.
    std::vector<int> left = all;
    for (int gone : {0, n / 2, n - 1, 3, 5}) {
        GameObject::DestroyImmediate(Ref<Part>(parts[static_cast<size_t>(gone)]));
        std::erase(left, gone);
        EXPECT_EQ(Indices(*go), left) << "after destroying " << gone;
    }
    while (left.size() > 1) {
        GameObject::DestroyImmediate(Ref<Part>(parts[static_cast<size_t>(left[1])]));
        left.erase(left.begin() + 1);
        ASSERT_EQ(Indices(*go), left);
    }
    // Transform, one Part, the Other: back inside the object.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.IsInline());
    EXPECT_TRUE(go->GetComponent<Other>());
    Step();
    EXPECT_EQ(g_freed, n - 1);

    // Grows again after shrinking.
    for (int i = 0; i < n; ++i) go->AddComponent<Part>()->index = 100 + i;
    EXPECT_FALSE(list.IsInline());
    EXPECT_EQ(go->GetComponents<Part>().size(), static_cast<size_t>(n + 1));
    GameObject::Destroy(go);
    go.reset();
    Step();
    EXPECT_EQ(g_freed, 2 * n);  // the n - 1 before and the n + 1 the object held
}

TEST_F(ComponentListTest, ComponentsCarryTheirObjectsNameThroughRenames) {
    Ref<GameObject> go = GameObject::Create("first");
    Ref<Part> a = go->AddComponent<Part>();
    Ref<Other> b = go->AddComponent<Other>();
    EXPECT_EQ(a->GetName(), "first");
    EXPECT_EQ(go->GetTransform()->GetName(), "first");

    go->SetName("second");
    EXPECT_EQ(go->GetName(), "second");
    EXPECT_EQ(a->GetName(), "second");
    EXPECT_EQ(b->GetName(), "second");

    a->SetName("own");  // a component's own name leaves the others alone
    EXPECT_EQ(a->GetName(), "own");
    EXPECT_EQ(b->GetName(), "second");
    EXPECT_EQ(go->GetName(), "second");

    go->SetName("");  // an empty name reads empty everywhere
    EXPECT_EQ(go->GetName(), "");
    EXPECT_EQ(a->GetName(), "");
    go->SetName("third");
    EXPECT_EQ(a->GetName(), "third");

    // A component taken off keeps the name it had; the object's next name is not its.
    GameObject::DestroyImmediate(b);
    go->SetName("fourth");
    EXPECT_EQ(b.raw()->GetName(), "third");
    EXPECT_EQ(a->GetName(), "fourth");

    // The last holder of a name may outlive the object.
    Ref<GameObject> other = GameObject::Create("short-lived");
    Ref<Part> keep = other->AddComponent<Part>();
    GameObject::DestroyImmediate(other);
    other.reset();
    EXPECT_EQ(keep.raw()->GetName(), "short-lived");
}
