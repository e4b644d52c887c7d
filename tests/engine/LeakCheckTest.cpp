// The harness's leak check: an object a test made and something still holds
// fails the test, naming the object; a kept or released one does not.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include "engine/GameObject.h"
#include "support/EngineHarness.h"

namespace {

class LeakCheck : public support::EngineHarness {
protected:
    // The check's failures, caught instead of failing this test.
    std::vector<std::string> Check() {
        testing::TestPartResultArray results;
        {
            testing::ScopedFakeTestPartResultReporter catcher(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            ExpectNothingLeftAlive();
        }
        std::vector<std::string> out;
        for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i).message());
        return out;
    }
};

TEST_F(LeakCheck, AnObjectStillHeldAfterTheResetFailsTheTestByName) {
    engine::Ref<engine::GameObject> held = engine::GameObject::Create("held");
    engine::Engine::Reset();  // destroyed, but this handle still holds it
    const std::vector<std::string> failures = Check();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], testing::HasSubstr("held #" + std::to_string(held.raw()->GetInstanceID())));
    EXPECT_THAT(failures[0], testing::HasSubstr("handle, destroyed)"));

    // Kept on purpose: no failure.
    Keep(held.raw());
    Keep(held.raw()->GetTransform());
    EXPECT_TRUE(Check().empty());
}

TEST_F(LeakCheck, ReleasedObjectsPass) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("released");
    engine::Engine::Reset();
    go.reset();
    EXPECT_TRUE(Check().empty());
}

}  // namespace
