/*
 * Exercises the helpers for scene objects, animators, animations and camera stacks against small
 * trees built in memory. Tests build objects through the fixture's factory, keep the handles, and
 * compare what a helper returns with them. A handle also serves as a probe: it tests false once
 * its object or component is destroyed, so the moment of a removal can be read by stepping frames.
 * The animator test reads a call log instead, because there the order of the engine calls is the
 * behaviour that matters.
 */
#include "system/core/util/UtilGameObject.h"

#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/CameraPipelineData.h"
#include "support/SystemState.h"
#include "system/core/util/UtilAnimation.h"
#include "system/core/util/UtilAnimator.h"
#include "system/core/util/UtilCamera.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

class UtilGameObjectTest : public support::SystemHarness {
protected:
    // Without a parent the object stays a root. Children are attached in the order of the calls,
    // and the index and depth-first lookups below depend on that order.
    Ref<GameObject> Make(const std::string& name, const Ref<GameObject>& parent = nullptr) {
        Ref<GameObject> go = GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent->GetTransform(), false);
        return go;
    }
};

}  // namespace

TEST_F(UtilGameObjectTest, FindsChildrenByPathIndexAndDepthFirst) {
    const auto root = Make("Root");
    const auto first = Make("first", root);
    Make("x", first);
    const auto second = Make("second", root);
    const auto y = Make("y", second);
    const auto a = Make("a", y);
    // This second "a" hangs under "z", which comes after "y", so a plain search for "a" meets the
    // one under "y" first and this one needs the path "z/a".
    const auto laterA = Make("a", Make("z", second));

    EXPECT_EQ(UtilGameObject::FindChild(root.get(), "a"), a);  // under the second child, first in depth order
    EXPECT_EQ(UtilGameObject::FindChild(second.get(), "a"), a);
    EXPECT_EQ(UtilGameObject::FindChild(root.get(), "z/a"), laterA);  // a path is also tried below each child
    EXPECT_EQ(UtilGameObject::FindChild(second.get(), "z/a"), laterA);
    EXPECT_EQ(UtilGameObject::FindChild(root.get(), "nothing"), nullptr);
    // GetChild resolves the path from the given object alone and does not descend to look for it.
    // The full path from Root matches, while a bare "a" does not, because Root has no direct child
    // of that name.
    EXPECT_EQ(UtilGameObject::GetChild(root.get(), "second/y/a"), a);
    EXPECT_EQ(UtilGameObject::GetChild(root.get(), "a"), nullptr);
    EXPECT_EQ(UtilGameObject::GetChild(root.get(), 1), second);
    // Root has two children, so 0 and 1 are the valid indices and anything outside them throws. A
    // null parent gives null instead, even with an index.
    EXPECT_THROW(UtilGameObject::GetChild(root.get(), 2), std::out_of_range);
    EXPECT_THROW(UtilGameObject::GetChild(root.get(), -1), std::out_of_range);
    EXPECT_EQ(UtilGameObject::GetChild(nullptr, "a"), nullptr);
    EXPECT_EQ(UtilGameObject::GetChild(nullptr, 0), nullptr);
    EXPECT_EQ(UtilGameObject::FindChild(root->GetTransform(), "second/y"), y->GetTransform());

    // Inactive children are found as well.
    second->SetActive(false);
    EXPECT_EQ(UtilGameObject::FindChild(root.get(), "a"), a);

    const Ref<engine::Camera> cam = a->AddComponent<engine::Camera>();
    EXPECT_EQ(UtilGameObject::FindChild<engine::Camera>(root.get(), "a"), cam);
    EXPECT_EQ(UtilGameObject::GetChild<engine::Camera>(root.get(), "second/y/a"), cam);
    // Index 0 is "first", which exists but carries no camera, so the typed lookup answers null.
    EXPECT_EQ(UtilGameObject::GetChild<engine::Camera>(root.get(), 0), nullptr);

    // A destroyed root counts as missing.
    GameObject::DestroyImmediate(first);
    EXPECT_EQ(UtilGameObject::FindChild(first.raw(), "x"), nullptr);
}

TEST_F(UtilGameObjectTest, FullPathsCopiesAndLayers) {
    const auto root = Make("Root");
    const auto a = Make("A", root);
    const auto b = Make("B", a);
    // The flag decides whether the topmost name is part of the path. A root has no name below it
    // to fall back on, so it gives its own name with either flag.
    EXPECT_EQ(UtilGameObject::GetFullPath(b->GetTransform(), true), "Root/A/B");
    EXPECT_EQ(UtilGameObject::GetFullPath(b->GetTransform(), false), "A/B");
    EXPECT_EQ(UtilGameObject::GetFullPath(a->GetTransform(), false), "A");
    EXPECT_EQ(UtilGameObject::GetFullPath(root->GetTransform(), false), "Root");
    EXPECT_EQ(UtilGameObject::GetFullPath(root->GetTransform(), true), "Root");

    // Values away from the defaults, so that a copy which lost its local transform while being
    // placed under A would show up.
    b->GetTransform()->SetLocalPosition({1, 2, 3});
    b->GetTransform()->SetLocalEulerAngles({0, 90, 0});
    b->GetTransform()->SetLocalScale({2, 2, 2});
    Make("inner", b);
    const Ref<GameObject> copy = UtilGameObject::CopySelf(b.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, b);
    EXPECT_EQ(copy->GetName(), "B");
    EXPECT_EQ(copy->GetTransform()->GetParent(), a->GetTransform());
    EXPECT_TRUE(engine::Vector3::Approximately(copy->GetTransform()->GetLocalPosition(), {1, 2, 3}));
    EXPECT_TRUE(engine::Vector3::Approximately(copy->GetTransform()->GetLocalEulerAngles(), {0, 90, 0}, 1e-3f));
    EXPECT_TRUE(engine::Vector3::Approximately(copy->GetTransform()->GetLocalScale(), {2, 2, 2}));
    // The copy brings the children along, not just the object itself.
    EXPECT_NE(UtilGameObject::GetChild(copy.get(), "inner"), nullptr);

    UtilGameObject::ChangeLayerRecursively(root->GetTransform(), 9);
    // The copy belongs in this list because it was placed under A, so the walk from Root reaches
    // it too.
    for (const auto& go : {root, a, b, copy}) EXPECT_EQ(go->GetLayer(), 9) << go->GetName();
}

TEST_F(UtilGameObjectTest, DestroysAtTheEndOfTheFrameOrAfterADelay) {
    const auto later = Make("later");
    const auto delayed = Make("delayed");
    const auto now = Make("now");
    const auto holder = Make("holder");
    const auto cam = holder->AddComponent<engine::Camera>();

    UtilGameObject::DestroySelf(later.get());
    UtilGameObject::DestroySelf(delayed.get(), 0.5f);
    UtilGameObject::DestroyImmediateSelf(now.get());
    UtilGameObject::RemoveComponent<engine::Camera>(holder.get());
    // Of the four removals above, the immediate one alone has taken effect by now. The others
    // leave their handles valid until a frame ends.
    EXPECT_FALSE(now);
    EXPECT_TRUE(later);
    EXPECT_TRUE(cam);
    // One frame of 0.1 s removes what was marked without a delay. The delayed object has used 0.1
    // s of its 0.5 s and must survive.
    Step(1, 0.1f);
    EXPECT_FALSE(later);
    EXPECT_FALSE(cam);
    EXPECT_TRUE(holder);
    EXPECT_TRUE(delayed);
    // Five more frames bring the total to 0.6 s, a frame past the delay, so rounding in the summed
    // steps cannot decide the result.
    Step(5, 0.1f);
    EXPECT_FALSE(delayed);
    UtilGameObject::DestroySelf(nullptr);  // nothing to do
}

TEST_F(UtilGameObjectTest, ForceCrossFadeFinishesARunningTransitionFirst) {
    const auto go = Make("avatar");
    const auto animator = go->AddComponent<engine::Animator>();
    animator->AddState("idle", 1.0f);
    animator->AddState("walk", 1.0f);
    animator->AddState("run", 1.0f);
    animator->Play("idle");
    animator->CrossFade("walk", 0.5f);
    ASSERT_TRUE(animator->IsInTransition(0));
    // Drops the setup calls, so that the comparison below sees what the helper did and nothing
    // else.
    animator->ClearCallLog();

    UtilAnimator::ForceCrossFade(animator.get(), "run", 0.2f);
    // The running fade from idle to walk is ended by playing its target, walk, and the zero-length
    // update after it makes that state current. The new fade then starts from walk. Without that
    // order the request for run would arrive in the middle of the old transition.
    EXPECT_EQ(animator->GetCallLog(),
              (std::vector<std::string>{"Update 0", "Play walk 0 -inf", "Update 0", "CrossFade run 0.2 0 -inf"}));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("walk"));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("run"));

    // Without a transition under way the fade starts at once.
    animator->Update(1.0f);
    animator->ClearCallLog();
    UtilAnimator::ForceCrossFade(animator.get(), "idle", 0.1f, 0, 0.5f);
    EXPECT_EQ(animator->GetCallLog(), (std::vector<std::string>{"Update 0", "CrossFade idle 0.1 0 0.5"}));

    // An object that is not active in the hierarchy is left alone.
    animator->ClearCallLog();
    go->SetActive(false);
    UtilAnimator::ForceCrossFade(animator.get(), "walk", 0.1f);
    EXPECT_TRUE(animator->GetCallLog().empty());
    // Nothing can be asserted on a null animator; the call just has to return.
    UtilAnimator::ForceCrossFade(nullptr, "walk", 0.1f);
}

TEST_F(UtilGameObjectTest, AnimationStatesAndCameraStacks) {
    const auto go = Make("fx");
    const auto animation = go->AddComponent<engine::Animation>();
    animation->AddClip("spin", 2.0f);
    const auto state = UtilAnimation::GetState(animation.get(), "spin");
    ASSERT_TRUE(state);
    EXPECT_FLOAT_EQ(state->length, 2.0f);
    // An unknown clip and a null animation both give an empty state instead of an error.
    EXPECT_FALSE(UtilAnimation::GetState(animation.get(), "jump"));
    EXPECT_FALSE(UtilAnimation::GetState(nullptr, "spin"));

    const auto base = Make("base")->AddComponent<engine::Camera>();
    const auto overlay = Make("overlay")->AddComponent<engine::Camera>();
    const auto other = Make("other")->AddComponent<engine::Camera>();
    // The camera starts without pipeline data, so the first AddStack has to add the component
    // itself.
    EXPECT_FALSE(base->GetGameObject()->GetComponent<engine::CameraPipelineData>());
    UtilCamera::AddStack(base.get(), overlay.get());
    UtilCamera::AddStack(base.get(), overlay.get());
    UtilCamera::AddStack(base.get(), other.get());
    const auto data = base->GetGameObject()->GetComponent<engine::CameraPipelineData>();
    ASSERT_TRUE(data);
    // The overlay was added twice but is listed once, and the stack keeps the order in which
    // cameras were first added.
    EXPECT_EQ(data->GetCameraStack(), (std::vector<Ref<engine::Camera>>{overlay, other}));
    UtilCamera::RemoveStack(base.get(), overlay.get());
    // Removing a camera that has already left the stack changes nothing.
    UtilCamera::RemoveStack(base.get(), overlay.get());
    EXPECT_EQ(data->GetCameraStack(), (std::vector<Ref<engine::Camera>>{other}));
    UtilCamera::ClearStack(base.get());
    EXPECT_TRUE(data->GetCameraStack().empty());
    UtilCamera::ClearStack(other.get());  // adds the data on first use
    EXPECT_TRUE(other->GetGameObject()->GetComponent<engine::CameraPipelineData>());
}
