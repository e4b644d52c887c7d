// The binding layer's engine exports as scripts use them: objects and
// components by their most derived class, transforms, value types with their
// operators, destroyed objects.

#include "engine/GameObject.h"
#include "script/LuaServer.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

namespace {

// Builds a server on top of the running engine harness and finishes its registration before each
// test. Snippets go through Eval and are compared as text, so value types are checked together
// with their tostring form.
class EngineExportsTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        server = std::make_unique<script::LuaServer>(false);
        server->SetErrorHook([this](const std::string& e) { errors.push_back(e); });
        // The list is empty, so only the engine's own exports are registered. The work is done in
        // ticks, and a script run before the loop ends could miss some classes. Zero seconds per
        // tick keeps script time still.
        server->Init({}, nullptr, nullptr);
        while (server->IsRegistering()) server->Tick(0);
    }
    void TearDown() override {
        // The server goes first, while the engine it is bound to is still up.
        server.reset();
        EngineHarness::TearDown();
    }
    // Runs code returning one value as text.
    std::string Eval(const std::string& code) {
        lua_State* L = server->State();
        // A failed load and a failed run both leave their message on top of the stack, so one
        // branch serves both.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            // Copied before the pop, because Lua may free the characters once the value has left
            // the stack.
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + e;
        }
        std::string s = ToText(L);
        lua_pop(L, 1);
        return s;
    }
    // Uses the script's own tostring, so __tostring of the bound types applies. The value stays on
    // the stack and the caller pops it.
    static std::string ToText(lua_State* L) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, -2);
        lua_call(L, 1, 1);
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }

    std::unique_ptr<script::LuaServer> server;
    std::vector<std::string> errors;
};

TEST_F(EngineExportsTest, ObjectsTransformsAndValues) {
    // Passing false keeps the child's local values when it gets a parent. The local offset is (0,
    // 2, 0) and the root moves to (1, 2, 3), so the world position is (1, 4, 3).
    EXPECT_EQ(Eval(R"(
        local root = GameObject("root")
        local child = GameObject.New("child")
        child.transform:SetParent(root.transform, false)
        root.transform.position = Vector3(1, 2, 3)
        child.transform.localPosition = Vector3.up * 2
        return child.transform.position
    )"),
              "(1.00, 4.00, 3.00)");
    EXPECT_EQ(Eval("return GameObject.Find('root').transform:Find('child').gameObject.name"), "child");
    // rawequal skips __eq, so both routes must give the very same Lua object for one GameObject.
    EXPECT_EQ(Eval("return rawequal(GameObject.Find('root'), GameObject.Find('root').transform.gameObject)"), "true");
    EXPECT_EQ(Eval("return Vector3(1, 0, 0) + Vector3(0, 2, 0) - Vector3.one"), "(0.00, 1.00, -1.00)");
    EXPECT_EQ(Eval("return Vector3.Dot(Vector3(1, 2, 3), Vector3(4, 5, 6))"), "32");
    // The rotation turns forward onto the x axis, but only to float precision, hence the scaling
    // by 1000 and rounding.
    EXPECT_EQ(Eval("return math.floor((Quaternion.Euler(0, 90, 0) * Vector3.forward).x * 1000 + 0.5)"), "1000");
    EXPECT_EQ(Eval("return Vector2(3, 4).magnitude"), "5");
    EXPECT_EQ(Eval("return -Vector3(1, 2, 3) == Vector3(-1, -2, -3)"), "true");
    EXPECT_EQ(Eval("return Application.platform == RuntimePlatform.Android"), "true");
    EXPECT_TRUE(errors.empty());
}

TEST_F(EngineExportsTest, RectCameraAndScreen) {
    // The maxima are position plus size: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(Eval("local r = Rect(1, 2, 3, 4); return r.xMax + r.yMax"), "10");
    EXPECT_EQ(Eval("return Rect.MinMaxRect(0, 0, 2, 2):Contains(Vector2(1, 1))"), "true");
    // The maximum edges are outside, as in the engine.
    EXPECT_EQ(Eval("return Rect(0, 0, 2, 2):Contains(Vector2(2, 1))"), "false");
    EXPECT_EQ(Eval(R"(
        local go = GameObject("Main Camera")
        go.tag = "MainCamera"
        local cam = go:AddComponent("Camera")
        cam.orthographic = true
        cam.depth = 3
        return Camera.main.depth
    )"),
              "3");
    // The centre of the world seen by an orthographic camera at the origin is
    // the centre of the screen.
    EXPECT_EQ(Eval("local p = Camera.main:WorldToScreenPoint(Vector3(0, 0, 5)); "
                   "return p.x == Screen.width / 2 and p.y == Screen.height / 2"),
              "true");
    EXPECT_TRUE(errors.empty());
}

TEST_F(EngineExportsTest, ComponentsComeAsTheirOwnClass) {
    EXPECT_EQ(Eval("local t = GameObject('a').transform; return getmetatable(t).__name"), "Transform");
    EXPECT_EQ(Eval("local g = GameObject('b'); return getmetatable(g.transform.gameObject).__name"), "GameObject");
}

TEST_F(EngineExportsTest, DestroyedObjectsAreNull) {
    // Destroying takes effect with the frame, so the object isn't null yet within this chunk. It
    // is a global so that the later chunks can still ask about it.
    EXPECT_EQ(Eval("doomed = GameObject('doomed'); Object.Destroy(doomed); return Object.IsNull(doomed)"), "false");
    Step(1);
    EXPECT_EQ(Eval("return Object.IsNull(doomed)"), "true");
    EXPECT_EQ(Eval("return GameObject.Find('doomed')"), "nil");
    EXPECT_NE(Eval("return doomed.name").find("destroyed"), std::string::npos);
    EXPECT_EQ(Eval("return Object.IsNull(nil)"), "true");
}

}  // namespace
