/*
 * Queues two kinds of battle work: damage reports, handed to a Lua function when their time runs
 * out, and floating-text requests, passed to CFollowBlood when their delay ends. The records
 * belong to stores of unique_ptr and circulate between free and pending lists as bare pointers. A
 * new entry switches the component on, Update counts both queues down, and it switches itself off
 * when neither has work. Floating texts also need the template that LoadBattleUI fetches
 * asynchronously; onFollowBlood refuses requests until it has arrived.
 */
#include "system/effects/CBattleManager.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/scene/CCamera.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/util/CMathX.h"
#include "system/core/util/UtilObject.h"
#include "system/lua/CLuaManager.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"

using engine::Vector3;

engine::Ref<CBattleManager> CBattleManager::g_instance;
engine::Ref<engine::GameObject> CBattleManager::sceneUIContent;

CBattleManager* CBattleManager::getInstance() {
    // A kept instance counts only while it still has its GameObject. Otherwise the UI root is read
    // from the camera first, because InitComponent later hangs the loaded template under it.
    if (g_instance && g_instance->GetGameObject()) return g_instance.get();
    if (CCamera* holder = CCamera::getInstance()) sceneUIContent = holder->uiGame;
    return ManagerOnMainCamera(g_instance);
}

CBattleManager::~CBattleManager() = default;

void CBattleManager::Start() { LoadBattleUI(); }

void CBattleManager::LoadBattleUI() {
    std::shared_ptr<CLoaderManager> loader = CLoaderManager::GetInstance();
    // A game without floating texts ships no template: nothing to load and
    // nothing to report as missing, unless a fallback host could fetch it.
    if (!loader->CheckExistFile(kTemplateName) &&
        CLoader::CLoaderManager::FallbackAddress(std::string(kTemplateName) + ".ab").empty()) {
        DB::Log(std::string("CBattleManager: no ") + kTemplateName + " bundle; floating texts stay off");
        return;
    }
    // The load may complete after this manager is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<CBattleManager> self(this);
    loader->LoadAsyn(
        kTemplateName,
        [self](const std::string& assetName, engine::Ref<engine::Object> obj, const script::Value&) {
            if (self) self->InitComponent(assetName, obj);
        },
        true, false, script::Value(), true);
}

void CBattleManager::InitComponent(const std::string& assetName, engine::Ref<engine::Object> obj) {
    engine::Ref<engine::GameObject> go = obj.As<engine::GameObject>();
    engine::Ref<CFollowBlood> follow = go ? go->GetComponent<CFollowBlood>() : nullptr;
    // Leaving here keeps followIsReady false, so onFollowBlood goes on refusing requests.
    if (!follow) {
        DB::LogWarning("CBattleManager: " + assetName + " carries no CFollowBlood; floating texts stay off");
        return;
    }
    followContent = go;
    engine::Transform* t = go->GetTransform();
    if (sceneUIContent) t->SetParent(sceneUIContent->GetTransform(), false);
    // Set after the parent, so the local scale is 1 whatever SetParent left there.
    t->SetLocalScale(Vector3::one());
    followBlood = follow;
    followBlood->followContainer = engine::Ref<engine::Transform>(t);
    engine::Transform* label = t->Find(kLabelChildName);
    followBlood->mFollowClone = label ? engine::Ref<engine::GameObject>(label->GetGameObject()) : nullptr;
    // Fills the free queue in advance. This is no upper limit: onFollowBlood creates another
    // record when the queue is empty.
    for (int i = 0; i < kParamRecords; ++i) {
        m_paramStore.push_back(std::make_unique<CFollowBlood::AddParam>());
        m_freeParamQueue.push_back(m_paramStore.back().get());
    }
    // Set last, once the container, the label to clone and the records are in place, because
    // onFollowBlood relies on it.
    followIsReady = true;
}

// ---- damage reports ----

void CBattleManager::SetDamageList(script::Value Pparam, float pTime) {
    DamagePack* pack = nullptr;
    if (!m_freeDamageList.empty()) {
        pack = m_freeDamageList.back();
        m_freeDamageList.pop_back();
    } else {
        // Each record is allocated on its own, so pointers in the other lists stay valid when the
        // store grows.
        m_damageStore.push_back(std::make_unique<DamagePack>());
        pack = m_damageStore.back().get();
    }
    pack->param = std::move(Pparam);
    // Spreads out reports that arrive together: the count is read before it is raised, so the
    // first waits pTime alone, and one that finds three pending waits 3 * kDamageSpacing longer.
    pack->time = pTime + kDamageSpacing * float(m_damageCount);
    m_usingDamageList.push_back(pack);
    ++m_damageCount;
    SetEnabled(true);
}

// The caller must already have taken the pack off m_usingDamageList and lowered m_damageCount. The
// value moves to a local and the record goes back to the free list before the call, so a handler
// that queues a new report may reuse this very record without disturbing the argument.
void CBattleManager::Deliver(DamagePack* pack) {
    // Out of the pending list before the script runs: its handler may
    // queue, clear or deliver reports itself.
    script::Value param = std::move(pack->param);
    pack->param = script::Value();
    m_freeDamageList.push_back(pack);
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunctionWithArg(m_luaFunStr, param);
}

bool CBattleManager::UpdateDamage() {
    if (m_damageCount <= 0 || m_usingDamageList.empty()) return false;
    // Above the limit the oldest reports go out at once, whatever time they have left: with a
    // limit of 20 and 23 pending, three are delivered early. A limit of 0 or less turns this off.
    while (m_maxPendingDamage > 0 && m_usingDamageList.size() > size_t(m_maxPendingDamage)) {
        DamagePack* head = m_usingDamageList.front();
        m_usingDamageList.erase(m_usingDamageList.begin());
        m_damageCount = std::max(0, m_damageCount - 1);
        Deliver(head);
    }
    const float dt = engine::Time::GetDeltaTime();
    size_t i = 0;
    while (i < m_usingDamageList.size()) {
        // Counts down to the next due report in one pass; a delivery may
        // change the list (the script queues or clears), so it is read again.
        DamagePack* const* packs = m_usingDamageList.data();
        const size_t n = m_usingDamageList.size();
        // A report is tested before its time is lowered, so one that runs out here goes out on the
        // next Update: 0.01 s left with a 0.016 s frame becomes -0.006 and waits one more frame.
        while (i < n && packs[i]->time > 0) {
            packs[i]->time -= dt;
            ++i;
        }
        if (i == n) break;
        m_damageData = packs[i];
        // i stays where it is, since the next report slides into the gap. Erasing before Deliver
        // matters because the handler may change the list and make this index stale.
        m_usingDamageList.erase(m_usingDamageList.begin() + std::ptrdiff_t(i));
        m_damageCount = std::max(0, m_damageCount - 1);
        Deliver(m_damageData);
    }
    m_damageData = nullptr;
    // True even when the last report has just gone, so the component stays on for another Update;
    // that also covers reports queued by the handler.
    return true;
}

// ---- floating-text requests ----

void CBattleManager::SetFollowDirectionSelf(CFollowBlood::AddParam& param) const {
    param.offsetXmin = mOffsetXminSelf;
    param.offsetXmax = mOffsetXmaxSelf;
    param.offsetYmin = mOffsetYminSelf;
    param.offsetYmax = mOffsetYmaxSelf;
}

void CBattleManager::SetFollowDirectionOther(Vector3 from, Vector3 to, CFollowBlood::AddParam& param) const {
    engine::Camera* cam = CCamera::getInstance() ? CCamera::getInstance()->mainCamera.get() : nullptr;
    if (cam) {
        from = cam->WorldToViewportPoint(from);
        to = cam->WorldToViewportPoint(to);
    }
    const Vector3 d = CMathX::DirectionGrid(Vector3(from.x, 0, from.y), Vector3(to.x, 0, to.y));
    float sign = 0;
    if (d.x > 0 || (d.x == 0 && d.z > 0))
        sign = 1;  // right, or straight up the screen
    else if (d.x < 0 || d.z < 0)
        sign = -1;  // left, or straight down
    // The sign mirrors the horizontal range for left and right, while the vertical range is the
    // same on both sides. When d has no direction the sign stays 0 and all four offsets are 0.
    param.offsetXmin = sign * mOffsetXminOther;
    param.offsetXmax = sign * mOffsetXmaxOther;
    param.offsetYmin = sign != 0 ? mOffsetYminOther : 0;
    param.offsetYmax = sign != 0 ? mOffsetYmaxOther : 0;
}

// False means the request was refused: no target, a bad category, texts not loaded, or Add
// declining it. For a delayed request true only means it was queued; the result of the later Add
// is not reported.
bool CBattleManager::onFollowBlood(uint32_t pUidAtk, uint32_t pUidTar, int32_t pIsSelf, int32_t pType, float pOffsetX,
                                   float pOffsetY, const std::string& pFontName, int32_t pFontSize,
                                   const std::string& pText, float pDelayTime, int32_t pDepth, int32_t pPanelDepth) {
    CAvatarManager* avatars = CAvatarManager::getInstance();
    CAvatar* target = avatars ? avatars->GetCAvatar(pUidTar) : nullptr;
    if (!target || !target->GetGameObject()) return false;
    if (pIsSelf < 0 || pIsSelf >= CFollowBlood::kCategoryCount) {
        DB::LogWarning("CBattleManager.onFollowBlood: category " + std::to_string(pIsSelf) +
                       " is not 0, 1 or 2; the text is not shown");
        return false;
    }
    if (!followIsReady || !followBlood) {
        DB::LogWarning("CBattleManager.onFollowBlood: the floating texts are not loaded yet");
        return false;
    }
    CFollowBlood::AddParam* p = nullptr;
    if (!m_freeParamQueue.empty()) {
        p = m_freeParamQueue.front();
        m_freeParamQueue.pop_front();
    } else {
        m_paramStore.push_back(std::make_unique<CFollowBlood::AddParam>());
        p = m_paramStore.back().get();
    }
    // A recycled record still holds an earlier request's values, so they are overwritten here, and
    // the offsets just below.
    p->uid = pUidTar;
    p->isSelf = pIsSelf;
    p->type = pType;
    p->startOffset = Vector3(pOffsetX, pOffsetY, 0);
    p->startTransform = engine::Ref<engine::Transform>(target->GetTransform());
    p->fontName = pFontName;
    p->fontSize = pFontSize;
    p->text = pText;
    p->delay = pDelayTime;
    p->depth = pDepth;
    p->panelDepth = pPanelDepth;
    if (pIsSelf == 0) {
        SetFollowDirectionSelf(*p);
    } else {
        const Vector3 to = target->GetTransform()->GetPosition();
        CAvatar* attacker = avatars->GetCAvatar(pUidAtk);
        // Without an attacker the target's own position stands in, so both ends of the direction
        // are the same point.
        const Vector3 from = attacker && attacker->GetGameObject() ? attacker->GetTransform()->GetPosition() : to;
        SetFollowDirectionOther(from, to, *p);
    }
    bool accepted = true;
    if (pDelayTime <= 0) {
        accepted = followBlood->Add(*p);
        // A free record should not go on referring to an avatar's transform.
        p->startTransform.reset();
        m_freeParamQueue.push_back(p);
    } else {
        m_usingParamQueue.push_back(p);
        ++m_paramCount;
    }
    SetEnabled(true);
    return accepted;
}

bool CBattleManager::UpdateBlood() {
    if (m_paramCount <= 0) return false;
    const float dt = engine::Time::GetDeltaTime();
    int counter = 0;
    // Takes records from the front: a due one is passed on and freed, a waiting one has dt taken
    // off and goes to the back. Because waiting records return to the queue, it does not empty
    // while they last; the counter is what ends the loop.
    while (!m_usingParamQueue.empty()) {
        m_paramData = m_usingParamQueue.front();
        m_usingParamQueue.pop_front();
        if (m_paramData->delay <= 0) {
            if (followBlood) followBlood->Add(*m_paramData);
            m_paramData->startTransform.reset();
            m_freeParamQueue.push_back(m_paramData);
            m_paramCount = std::max(0, m_paramCount - 1);
        } else {
            m_paramData->delay -= dt;
            m_usingParamQueue.push_back(m_paramData);
            if (++counter >= m_paramCount) return true;
        }
    }
    m_paramData = nullptr;
    return false;
}

void CBattleManager::Update() {
    // Delayed texts count down whether or not reports are pending, so a
    // steady stream of reports cannot hold them back.
    const bool damage = UpdateDamage();
    const bool blood = UpdateBlood();
    // SetDamageList and onFollowBlood switch it on again.
    if (!damage && !blood) SetEnabled(false);
}

// Drops pending texts and reports without showing or delivering them. The records return to the
// free lists with their references emptied, and the next Update finds nothing pending and switches
// the component off.
void CBattleManager::ClearFollowBlood() {
    for (CFollowBlood::AddParam* p : m_usingParamQueue) {
        p->startTransform.reset();
        m_freeParamQueue.push_back(p);
    }
    m_usingParamQueue.clear();
    m_paramCount = 0;
    if (followBlood) followBlood->ClearList();
    for (DamagePack* d : m_usingDamageList) {
        d->param = script::Value();
        m_freeDamageList.push_back(d);
    }
    m_usingDamageList.clear();
    m_damageCount = 0;
}

// ---- tuning from the scripts ----

void CBattleManager::loadFollowBlood(const std::string& pFontName) {
    // Before the template has loaded this does nothing, and the font name is not kept for later.
    if (followBlood) followBlood->LoadFont(pFontName);
}

// Takes effect for later requests only: a queued text already carries its own copy of the offsets.
void CBattleManager::setOffsetValue(float XminSelf, float XmaxSelf, float YminSelf, float YmaxSelf, float XminOther,
                                    float XmaxOther, float YminOther, float YmaxOther) {
    mOffsetXminSelf = XminSelf;
    mOffsetXmaxSelf = XmaxSelf;
    mOffsetYminSelf = YminSelf;
    mOffsetYmaxSelf = YmaxSelf;
    mOffsetXminOther = XminOther;
    mOffsetXmaxOther = XmaxOther;
    mOffsetYminOther = YminOther;
    mOffsetYmaxOther = YmaxOther;
}

// Each row becomes one key from up to four texts; missing ones are 0 and further ones are ignored.
// The row "0.5", "1" gives Keyframe(0.5, 1, 0, 0). A text that does not convert also counts as 0,
// with an error logged by UtilObject.
engine::AnimationCurve CBattleManager::getAnimationCurve(const TextTable& table) {
    engine::AnimationCurve curve;
    for (const TextList& values : table) {
        float f[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < values.size() && i < 4; ++i) f[i] = UtilObject::ToFloat(script::Value(values[i]));
        curve.AddKey(engine::Keyframe(f[0], f[1], f[2], f[3]));
    }
    return curve;
}

// Each row yields one entry, even an empty row, so the result has as many entries as the table.
// Texts after the second are ignored.
std::vector<engine::Vector2> CBattleManager::getPauseList(const TextTable& table) {
    std::vector<engine::Vector2> out;
    for (const TextList& values : table) {
        engine::Vector2 v;
        if (!values.empty()) v.x = UtilObject::ToFloat(script::Value(values[0]));
        if (values.size() > 1) v.y = UtilObject::ToFloat(script::Value(values[1]));
        out.push_back(v);
    }
    return out;
}

void CBattleManager::initAnimationCurve(const TextTable& offsetSelf, const TextTable& offsetOther,
                                        const TextTable& alphaSelf, const TextTable& alphaOther,
                                        const TextTable& scaleSelf, const TextTable& scaleOther,
                                        const TextTable& offsetSp, const TextTable& alphaSp, const TextTable& scaleSp) {
    // The curves are not stored for later: a call before loading has finished is lost and has to
    // be repeated.
    if (!followBlood) {
        DB::LogWarning("CBattleManager.initAnimationCurve: the floating texts are not loaded yet");
        return;
    }
    followBlood->InitCurve(getAnimationCurve(offsetSelf), getAnimationCurve(offsetOther), getAnimationCurve(alphaSelf),
                           getAnimationCurve(alphaOther), getAnimationCurve(scaleSelf), getAnimationCurve(scaleOther),
                           getAnimationCurve(offsetSp), getAnimationCurve(alphaSp), getAnimationCurve(scaleSp));
}

void CBattleManager::initPauseList(const TextTable& tblSelf, const TextTable& tblOther, const TextTable& tblSp) {
    // Needs the loaded template as well; pauses given too early are dropped with a warning.
    if (!followBlood) {
        DB::LogWarning("CBattleManager.initPauseList: the floating texts are not loaded yet");
        return;
    }
    followBlood->InitPause(getPauseList(tblSelf), getPauseList(tblOther), getPauseList(tblSp));
}
