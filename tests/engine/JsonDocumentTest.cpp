// Documents read from disk nest at most JsonDocument::kMaxDepth levels:
// deeper ones are refused as damaged before anything walks or copies them.

#include "engine/JsonDocument.h"

#include "engine/LocalStore.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "support/EngineHarness.h"

#include <string>

using namespace engine;

namespace {

std::string Nested(int levels, const std::string& inner = "") {
    return std::string(static_cast<size_t>(levels), '[') + inner + std::string(static_cast<size_t>(levels), ']');
}

class JsonDocumentTest : public support::EngineHarness {};

}  // namespace

TEST_F(JsonDocumentTest, DepthCountsArraysAndObjectsOutsideStrings) {
    struct Case {
        std::string text;
        int depth;
    };
    const std::vector<Case> cases = {
        {"7", 0},
        {"[]", 1},
        {R"({"a": [{}, []], "b": {"c": [1]}})", 3},
        {R"("[[[{{{")", 0},
        {R"(["\"[[", "]"])", 1},  // an escaped quote does not end the string
        {R"(["\\", [2]])", 2},    // an escaped backslash does
        {"]]]][", 1},             // stray closers never go below zero
        {Nested(256), 256},
        {Nested(100000), JsonDocument::kMaxDepth + 1},  // stops counting past the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(JsonDocument::Depth(c.text), c.depth);
    }
    std::string reason;
    EXPECT_TRUE(JsonDocument::Parse<nlohmann::json>(Nested(257), &reason).is_discarded());
    EXPECT_EQ(reason, "nested deeper than 256 levels");
    EXPECT_EQ(JsonDocument::Parse<nlohmann::json>(Nested(256)).size(), 1u);
    EXPECT_TRUE(JsonDocument::Parse<nlohmann::json>("{", &reason).is_discarded());
    EXPECT_EQ(reason, "not valid JSON");
    EXPECT_THROW(JsonDocument::ParseOrThrow<nlohmann::json>(Nested(300)), std::runtime_error);
    // The reader would stop at a NUL and take "1" for the whole document
    // (found by the settings fuzz target).
    const std::string withNul("1\0 A][1, `", 10);
    EXPECT_TRUE(JsonDocument::Parse<nlohmann::json>(withNul, &reason).is_discarded());
    EXPECT_EQ(reason, "not valid JSON (a NUL byte)");
    EXPECT_THROW(JsonDocument::ParseOrThrow<nlohmann::json>(std::string("{}\0{", 4)), std::runtime_error);
}

TEST_F(JsonDocumentTest, DeepScenesTemplatesAndStoresAreRefusedAsDamaged) {
    const std::string deepField = R"({"objects":[{"name":"Deep","components":[{"type":"Light","fields":{"color":)" +
                                  Nested(50000, "1") + "}}]}]}";
    resources.Write("scenes/Deep.json", deepField);
    EXPECT_FALSE(SceneManager::LoadScene("Deep"));
    EXPECT_TRUE(log.Contains(LogType::Error, "nested deeper than 256 levels")) << log.Dump();
    EXPECT_FALSE(GameObject::Find("Deep"));

    resources.Write("ui/deep.json", R"({"name":"deep","children":)" + Nested(50000) + "}");
    EXPECT_FALSE(Resources::Load<GameObject>("ui/deep"));
    EXPECT_EQ(log.Count(LogType::Error, "nested deeper than 256 levels"), 2);

    const std::string deepPrefs = R"({"a": 1, "b": )" + Nested(50000) + "}";
    writable.Write(LocalStore::kFileName, deepPrefs);
    EXPECT_EQ(LocalStore::GetInt("a", -1), -1);
    EXPECT_TRUE(log.Contains(LogType::Error, "LocalStore: damaged file"));
    EXPECT_EQ(writable.Read(std::string(LocalStore::kFileName) + ".damaged"), deepPrefs);
}
