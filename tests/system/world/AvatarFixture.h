/*
 * Puts a running Lua state on top of the assets setup so that tests can drive the avatar registry
 * and read what the scripts were told. SetUp swaps in its own Lua services, writes a main.lua,
 * steps until Lua runs and then fetches the registry. The script logs a finished load as
 * uid@avatarUid, and tests read that log back as one string. TearDown puts the earlier services
 * back before the base class shuts down.
 */
#pragma once
// A fresh loader, pools, settings and system state (the assets fixture),
// and a running Lua state that records what the avatar registry tells the
// scripts.

#include "engine/LayerNames.h"
#include "script/Class.h"
#include "system/assets/AssetsFixture.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/lua/CLuaManager_lua.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/CamCtrl.h"

void RegisterCAvatarData(lua_State* L);
void RegisterCAvatar(lua_State* L);
void RegisterCAvatarManager(lua_State* L);

namespace avatartest {

struct AvatarLuaServices final : CLuaManagerServices {
    script::BindList GetBindList() override {
        return {{"CLuaManager", &RegisterCLuaManager},
                {"CAvatarData", &RegisterCAvatarData},
                {"CAvatar", &RegisterCAvatar},
                {"CAvatarManager", &RegisterCAvatarManager}};
    }
    bool IsCanHotfix() override { return false; }
    void SetTransTxt(const std::string&) override {}
    void ShowAlertUIError(const std::string&, const std::string&) override {}
};

class AvatarFixture : public assetstest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        // The earlier services are kept for TearDown: luaServices is a member of this fixture and
        // must not stay installed once the test object is gone.
        m_previous = CLuaManagerServices::Install(&luaServices);
        GlobalPath::is_lua_encry = false;
        writable.Write("lua/main.lua", R"(
            function main() end
            ava_base = {}
            finished = {}
            function ava_base.LoadAvatarFinished(avatar, data)
                finished[#finished + 1] = data.uid .. "@" .. avatar.avatarUid
                if onFinished then onFinished(avatar, data) end
            end
        )");
        lua = CLuaManager::getInstance();
        lua->initLua("main");
        // Lua may need several steps to start. If it does not start, the assertion ends SetUp here
        // and reg stays null.
        ASSERT_TRUE(StepUntil([this] { return lua->IsRunning(); }, 60));
        reg = CAvatarManager::getInstance();
    }
    void TearDown() override {
        CLuaManagerServices::Install(m_previous);
        AssetsFixture::TearDown();
    }
    // Entries stand in the order the loads finished, joined by commas, as in "7@7,8@8"; with no
    // finished load the result is an empty string.
    std::string Finished() {
        lua_State* L = lua->m_LuaState;
        luaL_dostring(L, "return table.concat(finished, ',')");
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
    // An avatar object registered by hand (no load), at a position.
    engine::Ref<CAvatar> Place(uint32_t uid, int32_t type, engine::Vector3 pos, const std::string& name = "ava") {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
        go->GetTransform()->SetPosition(pos);
        engine::Ref<CAvatar> a = go->AddComponent<CAvatar>();
        // An EXPECT, because an ASSERT returns without a value and cannot be used in a function
        // that has a result.
        EXPECT_TRUE(reg->RegisterAvatar(uid, type, a.get()));
        return a;
    }
    static std::shared_ptr<CAvatarData> Record(uint32_t uid, const std::string& asset, float x = 0, float z = 0) {
        auto d = std::make_shared<CAvatarData>();
        d->uid = uid;
        d->assetPath = asset;
        d->posX = x;
        d->posZ = z;
        d->avaType = 2;
        return d;
    }
    // An unknown key and a known key with an empty list both give 0.
    size_t Idle(const std::string& key) const {
        const auto& pool = CLoader::CPoolManager::GetInstance()->GetGameObjectPool();
        auto it = pool.find(key);
        return it == pool.end() ? 0 : it->second.size();
    }

    AvatarLuaServices luaServices;
    CLuaManager* lua = nullptr;
    CAvatarManager* reg = nullptr;

private:
    CLuaManagerServices* m_previous = nullptr;
};

}  // namespace avatartest
