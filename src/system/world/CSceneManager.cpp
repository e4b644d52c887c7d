/*
 * Loads scenes and assets, answers floor heights, cuts paths into way points and starts the
 * periodic collection. A scene load runs from the bundle request through the engine's load
 * operation to Update, which passes on the progress until the operation is done and
 * onSceInitialized has been called, in either order. Success and failure both go through EndLoad,
 * which resets the state before the script hears the result. Floor queries are static and share
 * the layer mask that Init fills. Callbacks of asset loads hold a Ref to the manager and test it,
 * since they may run after it is gone.
 */
#include "system/world/CSceneManager.h"

#include "system/world/CAPathFindPath.h"

#include <algorithm>
#include <cmath>

#include "engine/LayerNames.h"
#include "engine/Physics.h"
#include "engine/Ray.h"
#include "engine/Time.h"
#include "engine/RaycastHit.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/input/COnClick.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CamCtrl.h"
#include "system/world/SceneEffectServices.h"
#include "toolkit/render/UIAtlas.h"
#include "toolkit/text/UIFont.h"

engine::Ref<CSceneManager> CSceneManager::g_instance;
int32_t CSceneManager::gcInterval = 27000;
int32_t CSceneManager::maxPreloadCopies = 1000;
int CSceneManager::maxGridSide = HeightGrid::kDefaultMaxSide;
CSceneManager::PathFinder CSceneManager::pathFinder;
// -1 means that Init has not run yet, 0 that the engine has no "Map" layer; otherwise the one bit
// of that layer is set.
int32_t CSceneManager::m_tmpMapMask = -1;
float CSceneManager::m_tmpY = CSceneManager::kDefaultFloorY;

namespace {

// A level name becomes part of a file path: no separators, no parent steps.
// A preload count: an integer, or a text holding one.
std::optional<int64_t> ParseCount(const script::Value& v) {
    if (v.GetKind() == script::Value::Kind::Integer) return v.AsInteger();
    const std::string text = v.AsString();
    // Eighteen characters at most keep std::stoll below from overflowing, as a 64-bit integer
    // holds any 18-digit number.
    if (text.empty() || text.size() > 18) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits, and std::stoll would throw on it. "-5" gives -5, while "3.5" gives
    // nothing.
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    return std::stoll(text);
}

// InitGrid puts the name into a path, so names such as "a/b" or "..", which could lead out of the
// map folder, are refused along with the empty one.
bool SafeLevelName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

CSceneManager* CSceneManager::getInstance() { return ManagerOnMainCamera(g_instance); }

void CSceneManager::Awake() { Init(); }

void CSceneManager::Init() {
    const int layer = engine::LayerNames::NameToLayer("Map");
    // A layer number becomes a mask with one bit: layer 8 gives 256.
    m_tmpMapMask = layer >= 0 ? (1 << layer) : 0;
    SetEnabled(false);
}

// --- height grid and floor height ---

bool CSceneManager::InitGrid() {
    const std::string level = engine::SceneManager::GetActiveScene().name;
    // Repeated calls for the same level cost nothing. After a failure sceName is empty, so the
    // next call tries again.
    if (m_grid && level == sceName) return true;
    if (level != sceName) DB::Log("初始化地图高度InitHeightGrid   ");
    // Whatever happens below, the previous level's heights are not this level's.
    m_grid.reset();
    sceName.clear();
    if (!SafeLevelName(level)) {
        DB::LogError("InitHeightGrid: refused level name '" + level + "'");
        return false;
    }
    const std::string fileName = "public/map/" + level + "_height";
    std::string absolute;
    const std::optional<std::string> bytes = CLuaManager::LuaLoader(fileName, absolute);
    if (!bytes) {
        DB::LogError("InitHeightGrid: " + fileName + ": no such file");
        return false;
    }
    std::string error;
    std::optional<HeightGrid> grid = HeightGrid::Parse(*bytes, fileName, maxGridSide, &error);
    if (!grid) {
        DB::LogError("InitHeightGrid: " + error);
        return false;
    }
    // Grid and name are set together and only after a good parse, so GridLevel does not name a
    // level whose heights were not read.
    m_grid = std::move(grid);
    sceName = level;
    engine::Log::Info("InitHeightGrid Succ");
    return true;
}

float CSceneManager::getFloorY(float x, float z) {
    // A query may come before the manager exists; creating it runs Init, which sets the mask.
    if (m_tmpMapMask == -1) getInstance();
    const CSceneManager* self = g_instance.get();
    // X selects the row and Z the column. Rounding down matters below zero: -0.5 becomes row -1,
    // where a plain cast would give row 0.
    const int row = static_cast<int>(std::floor(x));
    const int col = static_cast<int>(std::floor(z));
    // Outside the grid (or without one) the ray alone decides, and a miss
    // gives the default height: never what another query happened to find.
    if (!self || !self->m_grid || !std::isfinite(x) || !std::isfinite(z) || !self->m_grid->Contains(row, col))
        return getFloorYByRay(x, z, kDefaultFloorY);
    m_tmpY = self->m_grid->At(row, col);
    // Cells holding exactly 0 or 1 are not taken as final. A cell of 12.5 is returned as it is; a
    // cell of 1 sends a ray, and 1 is the answer only if that ray misses.
    if (m_tmpY != 0.0f && m_tmpY != 1.0f) return m_tmpY;
    return getFloorYByRay(x, z, m_tmpY);
}

float CSceneManager::getFloorYByRay(float x, float z, float miss) {
    // The ray starts at height 200 and is 2000 long, so it finds floors between 200 and -1800.
    // Ground above 200 is not seen.
    const engine::Ray ray({x, 200.0f, z}, engine::Vector3::down());
    engine::RaycastHit hit;
    // With no "Map" layer the cast is skipped and the query counts as a miss.
    if (m_tmpMapMask != 0 && engine::Physics::Raycast(ray, &hit, 2000.0f, m_tmpMapMask)) {
        m_tmpY = hit.point.y;
        return m_tmpY;
    }
    return miss;
}

// --- scene loading ---

void CSceneManager::SetWorldInput(bool on) {
    if (COnClick* click = COnClick::getInstance()) click->SetEnabled(on);
    if (CamCtrl* cam = CamCtrl::getInstance()) cam->SetEnabled(on);
}

void CSceneManager::loadSceneAsync(const std::string& assetName, LoadCallback luaFun) {
    // Update has to run during the load to pass on the progress; EndLoad switches it off again.
    SetEnabled(true);
    m_loadFinishFunc = std::move(luaFun);
    m_flagLvLoaded = false;
    m_isLoading = true;
    // Without this, Update would report the progress of an earlier operation to the new callback
    // while the bundle is still loading.
    m_asyncOper.reset();
    SetWorldInput(false);
    const uint64_t serial = ++m_loadSerial;
    engine::Ref<CSceneManager> self(this);
    auto loaded = [self, serial](const std::string& name, engine::Ref<engine::Object> obj, const script::Value&) {
        if (!self || self->m_loadSerial != serial) return;  // a later load replaced this one
        // Kept as a member until EndLoad, because the scene is loaded by name while its bundle is
        // held.
        self->m_sceneBundle = obj.As<engine::AssetBundle>();
        if (!self->m_sceneBundle) {
            self->onSceFailed("scene bundle '" + name + "' failed to load");
            return;
        }
        self->m_asyncOper = engine::SceneManager::LoadSceneAsync(name);
        if (!self->m_asyncOper) self->onSceFailed("scene '" + name + "' is not in its bundle");
    };
    CLoaderManager::GetInstance()->LoadAsyn(assetName, loaded, false, false, script::Value(), true);
}

void CSceneManager::LoadCreateRoleSce(const std::string& name, LoadCallback luaFun) {
    SetEnabled(true);
    m_flagLvLoaded = false;
    m_isLoading = true;
    m_loadFinishFunc = std::move(luaFun);
    // This load goes straight to the scene by name, without a bundle step. The new number makes a
    // bundle still on its way for an earlier loadSceneAsync be ignored.
    ++m_loadSerial;
    m_asyncOper = engine::SceneManager::LoadSceneAsync(name);
    if (!m_asyncOper) onSceFailed("scene '" + name + "' is unknown");
}

void CSceneManager::Update() {
    // There is no operation while the bundle loads, so no progress is reported in that phase.
    if (!m_asyncOper || !m_loadFinishFunc) return;
    if (m_asyncOper->IsDone() && m_flagLvLoaded) {
        onSceReady();
        return;
    }
    // Also reached when the operation is done but the level report has not come yet, so the
    // callback may hear the final progress more than once.
    m_loadFinishFunc(m_asyncOper->GetProgress(), std::string());
}

void CSceneManager::onSceInitialized() {
    ++sceneInitializedCount;
    // If the operation is still running, the flag is left for Update to find. Both load methods
    // clear it, so a report from before a load does not count towards it.
    if (m_asyncOper && m_asyncOper->IsDone())
        onSceReady();
    else
        m_flagLvLoaded = true;
}

CSceneManager::LoadCallback CSceneManager::EndLoad() {
    // The callback is taken out before the reset and called by the caller afterwards, so it can
    // start the next load at once without having its state wiped. The member is then set to null
    // because a moved-from object need not be empty.
    LoadCallback done = std::move(m_loadFinishFunc);
    m_loadFinishFunc = nullptr;
    m_flagLvLoaded = false;
    m_isLoading = false;
    m_asyncOper.reset();
    SetWorldInput(true);
    if (m_sceneBundle) m_sceneBundle->Unload(false);
    m_sceneBundle = nullptr;
    SetEnabled(false);
    return done;
}

void CSceneManager::onSceReady() {
    // EndLoad runs in the condition, so the cleanup happens even when no callback was given.
    if (LoadCallback done = EndLoad()) done(1.0f, std::string());
}

void CSceneManager::onSceFailed(const std::string& why) {
    DB::LogError("loadSceneAsync: " + why);
    if (LoadCallback done = EndLoad()) done(-1.0f, why);
}

// --- preloading ---

void CSceneManager::preLoadRes(const PreloadTable& tbl, EVENT_ELEMENT luacb, bool isCache) {
    // One member serves all running preloads: a second call replaces the callback for assets of
    // the first that are still loading.
    m_resLoadLuaCb = std::move(luacb);
    engine::Ref<CSceneManager> self(this);
    for (const auto& [name, count] : tbl) {
        // A bad entry is logged and skipped without a callback; the other entries still load.
        if (!ParseCount(count)) {
            DB::LogError("preLoadRes: '" + name + "' has no count: " + count.Describe());
            continue;
        }
        if (name.rfind("ava_p_", 0) == 0) {
            // The count travels with the request and comes back as n. This branch passes it on
            // without looking at the loaded object.
            auto done = [self](const std::string&, engine::Ref<engine::Object>, const script::Value& n) {
                if (self && self->m_resLoadLuaCb) self->m_resLoadLuaCb(n);
            };
            CLoaderManager::GetInstance()->LoadAsyn(name, done, false, true, count, true);
        } else {
            auto done = [self](const std::string& asset, engine::Ref<engine::Object> obj, const script::Value& n) {
                if (self) self->onResLoaded(asset, std::move(obj), n);
            };
            CLoaderManager::GetInstance()->LoadAsyn(name, done, true, isCache, count, true);
        }
    }
}

void CSceneManager::onResLoaded(const std::string& name, engine::Ref<engine::Object> obj, const script::Value& count) {
    engine::Ref<engine::GameObject> go = obj.As<engine::GameObject>();
    if (!go) {
        DB::LogError("preLoadRes: '" + name + "' failed to load");
        return;
    }
    // The pool key is the object's own name, not the asset name. The copies are renamed to it so
    // that they match the first object.
    const std::string key = go->GetName();
    CLoader::CPoolManager* pool = CLoader::CPoolManager::GetInstance();
    pool->CacheGameObject(key, go.get());
    // The loaded object counts as the first copy: a count of 5 makes 4 more, and 0, 1 or a
    // negative count makes none. With the limit at 1000, a count of 5000 makes 999.
    int64_t copies = ParseCount(count).value_or(1) - 1;
    if (copies > maxPreloadCopies - 1) {
        DB::LogError("preLoadRes: '" + name + "' asks for " + count.AsString() + " copies; " +
                     std::to_string(maxPreloadCopies) + " made");
        copies = maxPreloadCopies - 1;
    }
    for (int64_t i = 0; i < copies; ++i) {
        engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(go);
        if (!copy) break;
        copy->SetName(key);
        pool->CacheGameObject(key, copy.get());
    }
    // The script hears the count it asked for, even when the limit cut it down.
    if (m_resLoadLuaCb) m_resLoadLuaCb(count);
}

void CSceneManager::preLoadEfxRes(const PreloadTable& tbl, bool isCache) {
    SceneEffectServices* efx = SceneEffectServices::Find();
    if (!efx) return;
    for (const auto& [name, count] : tbl) {
        const std::optional<int64_t> n = ParseCount(count);
        if (!n) {
            DB::LogError("preLoadEfxRes: '" + name + "' has no count: " + count.Describe());
            continue;
        }
        // Clamping in 64 bits first keeps the cast in range. With the limit at 1000, -3 becomes 0
        // and 5000 becomes 1000.
        efx->preLoadEfx(name, static_cast<int32_t>(std::clamp<int64_t>(*n, 0, maxPreloadCopies)), isCache, false);
    }
}

void CSceneManager::PreLoadUIRes(const PreloadTable& tbl, EVENT_ELEMENT luacb) {
    m_resUILoadLuaCb = std::move(luacb);
    engine::Ref<CSceneManager> self(this);
    for (const auto& [name, count] : tbl) {
        auto done = [self](const std::string& asset, engine::Ref<engine::Object> obj, const script::Value& n) {
            if (self) self->onUIResLoaded(asset, std::move(obj), n);
        };
        CLoaderManager::GetInstance()->LoadAsyn(name, done, false, false, count, true);
    }
}

void CSceneManager::onUIResLoaded(const std::string& name, engine::Ref<engine::Object> obj,
                                  const script::Value& count) {
    // Unlike onResLoaded, an object of another kind or none at all is passed over without an
    // error, and the callback below still runs.
    if (engine::Ref<engine::GameObject> go = obj.As<engine::GameObject>()) {
        CLoader::CPoolManager* pool = CLoader::CPoolManager::GetInstance();
        if (engine::Ref<toolkit::UIAtlas> atlas = go->GetComponent<toolkit::UIAtlas>())
            pool->CacheDontDestroyObj(name, atlas.get());
        if (engine::Ref<toolkit::UIFont> font = go->GetComponent<toolkit::UIFont>())
            pool->CacheDontDestroyObj(name, font.get());
    }
    if (m_resUILoadLuaCb) m_resUILoadLuaCb(count);
}

// --- way points ---

std::optional<std::vector<engine::Vector3>> CSceneManager::SplitWays(const std::vector<engine::Vector3>& path,
                                                                     float elemLen) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(elemLen > 0.0f) || !std::isfinite(elemLen) || path.empty()) return std::nullopt;
    std::vector<engine::Vector3> out;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const engine::Vector3 a = path[i];
        const engine::Vector3 b = path[i + 1];
        out.push_back(a);
        const float d = (b - a).magnitude();
        // A short leg gives only its start point. This also catches two equal points, whose
        // distance of 0 would be a divisor on the next line.
        if (d <= elemLen) continue;
        const engine::Vector3 dir = (b - a) / d;
        // A leg of 10 with elemLen 4 gives 2 steps, so points at 4 and 8 follow the start. A leg
        // of 8 also gives 2, but the second would fall on the end and the loop stops after 4.
        const int steps = static_cast<int>(std::floor(d / elemLen));
        for (int k = 1; k <= steps; ++k) {
            // The end itself is listed once, below.
            if (static_cast<float>(k) * elemLen >= d) break;
            out.push_back(a + dir * (static_cast<float>(k) * elemLen));
        }
    }
    // A path of a single point skips the loop and comes out as that point.
    out.push_back(path.back());
    return out;
}

std::optional<std::vector<engine::Vector3>> CSceneManager::getNavWays(engine::Vector3 tarPos, float elemLen) {
    if (!(elemLen > 0.0f) || !std::isfinite(elemLen)) {
        DB::LogError("getNavWays: element length must be a positive number");
        return std::nullopt;
    }
    CAvatarManager* avatars = CAvatarManager::g_instance.get();
    CAvatar* me = avatars ? avatars->m_myselfAvatar.get() : nullptr;
    if (!me || !me->m_transform) return std::nullopt;
    engine::Vector3 start = me->m_transform->GetPosition();
    // Both ends are put on the floor: the player's own height and tarPos.y play no part in the
    // search.
    start.y = getFloorY(start.x, start.z);
    const engine::Vector3 end{tarPos.x, getFloorY(tarPos.x, tarPos.z), tarPos.z};
    std::optional<std::vector<engine::Vector3>> path;
    if (pathFinder) {
        path = pathFinder(start, end);
    } else if (CAPathFindPath* finder = CAPathFindPath::getInstance()) {
        path = finder->FindingPath(start, end);
    }
    if (!path || path->empty()) return std::nullopt;
    return SplitWays(*path, elemLen);
}

void CSceneManager::onUpdate() {
    ++updateCount;
    // The test for zero or less comes first because gcInterval is a public static that can be
    // written directly, and a zero would break the modulo. At 27000 the collection falls on frames
    // 27000, 54000 and so on.
    if (gcInterval <= 0 || engine::Time::GetFrameCount() % gcInterval != 0) return;
    ++gcCount;
    if (CLoaderManager::m_instance) CLoaderManager::m_instance->GCAll();
    if (CLuaManager* lua = CLuaManager::g_instance.get()) lua->GCAll();
}
