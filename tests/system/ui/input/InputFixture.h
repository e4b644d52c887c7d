/*
 * Lets input code run against a world that the test controls. SetUp installs `world` as the
 * current WorldInputServices and builds the Lua stubs; a test then sets the fields of `world`,
 * runs frames and reads back the rays, Calls() or Events(). Move completions fire only when the
 * test calls CompleteMove(). TearDown reinstalls the previous services, because the installed
 * pointer refers to a member that dies with the fixture.
 */
#pragma once
// The views' fixture with a recording world (touch flags, the local
// player's avatar, walls, chained move completions and ray casts) and Lua
// stubs of "ava_move.ClickMap" and the joystick's two functions that record
// their calls in `calls`.

#include <map>
#include <set>

#include "../UIFixture.h"
#include "engine/Screen.h"
#include "system/ui/input/WorldInputServices.h"

namespace inputtest {

struct FakeWorld final : WorldInputServices {
    bool down = false, up = false;
    engine::Vector3 touch;
    bool hasAvatar = true;
    engine::Vector3 avatar{10.5f, 0, 10.5f};
    bool stopped = true;
    std::set<std::pair<int, int>> walls;
    std::map<uint64_t, std::function<void()>> chained;
    uint64_t nextId = 1;
    std::vector<engine::Ray> rays;
    std::vector<float> rayLengths;
    std::vector<int32_t> rayMasks;
    bool rayHits = true;

    bool DeviceInputDown(int) override { return down; }
    bool DeviceInputUp(int) override { return up; }
    engine::Vector3 DeviceInputPosition() override { return touch; }
    // Without an avatar neither output is written, so callers must look at the result first.
    bool GetMyselfAvatar(engine::Vector3* p, bool* s) override {
        if (!hasAvatar) return false;
        *p = avatar, *s = stopped;
        return true;
    }
    uint64_t ChainMyselfMoveComplete(std::function<void()> fn) override {
        chained[nextId] = std::move(fn);
        return nextId++;
    }
    void CancelMyselfMoveComplete(uint64_t id) override { chained.erase(id); }
    bool IsCanMovePoint(engine::Vector3, engine::Vector3 end) override {
        // Only the end point counts. Floor keeps negative cells apart: x = -0.2 is cell -1, where
        // a plain cast would give 0.
        return !walls.count({static_cast<int>(std::floor(end.x)), static_cast<int>(std::floor(end.z))});
    }
    bool Raycast(const engine::Ray& ray, float len, int32_t mask, engine::RaycastHit* hit) override {
        // Misses are recorded too, and the three vectors share one index per cast.
        rays.push_back(ray), rayLengths.push_back(len), rayMasks.push_back(mask);
        if (rayHits) hit->point = {1, 0, 2};
        return rayHits;
    }
    // The move completes: the chained handlers run once, in order.
    void CompleteMove() {
        // Moved out first, so a handler that chains again waits for the next CompleteMove(). Ids
        // grow and the map sorts by them, which gives the order of chaining.
        auto run = std::move(chained);
        chained.clear();
        for (auto& [id, fn] : run) fn();
    }
};

class InputFixture : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        previousWorld = WorldInputServices::Install(&world);
        BuildWith(R"(
calls = {}
local function cell(v) return string.format("%g,%g", v.x, v.z) end
ava_move = {ClickMap = function(d) calls[#calls + 1] = "click " .. cell(d.point) .. " at " .. cell(d.pointClick) end}
local plain = HandleEvent
function HandleEvent(id, d)
  if type(d) == "number" then events[#events + 1] = id .. "=" .. d else plain(id, d) end
end
lgc_joy_input = {UpdateJoyMove = function(v) calls[#calls + 1] = "move " .. cell(v) end,
                 UnPress = function() calls[#calls + 1] = "unpress" end}
)");
    }
    void TearDown() override {
        WorldInputServices::Install(previousWorld);
        // Undoes a resolution set by a test, as clicks at {640, 360} count on this size.
        engine::Screen::SetResolution(1280, 720, false);
        UIFixture::TearDown();
    }
    // The recorded script calls, joined by "; ", and cleared.
    std::string Calls() {
        lua_State* L = mgr->m_LuaState;
        std::string out;
        lua_getglobal(L, "calls");
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            out += (out.empty() ? "" : "; ") + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // The stubs look up `calls` each time they run, so they write to the new table.
        luaL_dostring(L, "calls = {}");
        return out;
    }
    FakeWorld world;
    WorldInputServices* previousWorld = nullptr;
};

}  // namespace inputtest
