#pragma once
// The battle manager: paces the damage reports the scripts queue (one
// reaches "battle_aoi.Damage" at a time, half a second apart), loads the
// floating-text template into the game UI container and turns text
// requests into CFollowBlood entries, choosing the drift from the text's
// category and the on-screen direction from attacker to target.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector2.h"
#include "script/Value.h"
#include "system/effects/CFollowBlood.h"

class CBattleManager : public engine::SwitchableComponent {
public:
    struct DamagePack {
        script::Value param;
        float time = 0;
    };
    // A script table in its text form: each value's text, in iteration order.
    using TextList = std::vector<std::string>;
    using TextTable = std::vector<TextList>;

    static constexpr const char* kTemplateName = "ui_float_battle";
    static constexpr const char* kLabelChildName = "ui_blood";
    static constexpr int kParamRecords = 300;
    static constexpr float kDamageSpacing = 0.5f;

    static engine::Ref<CBattleManager> g_instance;
    static engine::Ref<engine::GameObject> sceneUIContent;
    // Added to the main camera's object when missing.
    static CBattleManager* getInstance();

    // In queue order; contiguous, so the per-frame countdown is one tight pass.
    std::vector<DamagePack*> m_usingDamageList;
    std::vector<DamagePack*> m_freeDamageList;
    DamagePack* m_damageData = nullptr;
    int32_t m_damageCount = 0;
    std::string m_luaFunStr = "battle_aoi.Damage";
    // Reports pending beyond this are delivered at the next tick, oldest
    // first, so a burst cannot push the last report minutes away.
    int32_t m_maxPendingDamage = 64;
    engine::Ref<engine::GameObject> followContent;
    engine::Ref<CFollowBlood> followBlood;
    bool followIsReady = false;
    std::deque<CFollowBlood::AddParam*> m_usingParamQueue;
    std::deque<CFollowBlood::AddParam*> m_freeParamQueue;
    CFollowBlood::AddParam* m_paramData = nullptr;
    int32_t m_paramCount = 0;
    float mOffsetXminSelf = 1, mOffsetXmaxSelf = 1, mOffsetYminSelf = 40, mOffsetYmaxSelf = 40;
    float mOffsetXminOther = 58, mOffsetXmaxOther = 98, mOffsetYminOther = 63, mOffsetYmaxOther = 111;

    ~CBattleManager() override;

    void Start() override;
    void Update() override;

    void SetDamageList(script::Value Pparam, float pTime);
    bool IsReadyFollowBlood() const { return followIsReady; }
    void loadFollowBlood(const std::string& pFontName);
    void setOffsetValue(float XminSelf, float XmaxSelf, float YminSelf, float YmaxSelf, float XminOther,
                        float XmaxOther, float YminOther, float YmaxOther);
    void initAnimationCurve(const TextTable& offsetSelf, const TextTable& offsetOther, const TextTable& alphaSelf,
                            const TextTable& alphaOther, const TextTable& scaleSelf, const TextTable& scaleOther,
                            const TextTable& offsetSp, const TextTable& alphaSp, const TextTable& scaleSp);
    void initPauseList(const TextTable& tblSelf, const TextTable& tblOther, const TextTable& tblSp);
    // False when the request is refused (target missing, bad category, display
    // not ready, or the display turned it away).
    bool onFollowBlood(uint32_t pUidAtk, uint32_t pUidTar, int32_t pIsSelf, int32_t pType, float pOffsetX,
                       float pOffsetY, const std::string& pFontName, int32_t pFontSize, const std::string& pText,
                       float pDelayTime, int32_t pDepth, int32_t pPanelDepth);
    void ClearFollowBlood();

    static engine::AnimationCurve getAnimationCurve(const TextTable& table);
    static std::vector<engine::Vector2> getPauseList(const TextTable& table);

    void LoadBattleUI();
    void InitComponent(const std::string& assetName, engine::Ref<engine::Object> obj);
    bool UpdateDamage();
    bool UpdateBlood();
    void SetFollowDirectionSelf(CFollowBlood::AddParam& param) const;
    void SetFollowDirectionOther(engine::Vector3 from, engine::Vector3 to, CFollowBlood::AddParam& param) const;

private:
    void Deliver(DamagePack* pack);
    std::vector<std::unique_ptr<DamagePack>> m_damageStore;
    std::vector<std::unique_ptr<CFollowBlood::AddParam>> m_paramStore;
};
