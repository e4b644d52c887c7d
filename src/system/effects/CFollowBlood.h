#pragma once
// The floating combat texts: each request becomes a pooled label under a
// panel of its font, placed over its target through the game and UI
// cameras, drifting by a speed and an offset curve, held at the pause
// points of its category, faded and scaled by curves, then pooled again.
// At most one waiting text starts per frame, the newest first.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "toolkit/text/UILabel.h"

class CFollowBlood : public engine::SwitchableComponent {
public:
    // Categories: self, target, special.
    static constexpr int kCategoryCount = 3;
    static const char* const kCategoryNames[kCategoryCount];

    struct AddParam {
        uint32_t uid = 0;
        int32_t isSelf = 0;
        int32_t type = 0;
        float offsetXmin = 0, offsetXmax = 0;
        float offsetYmin = 0, offsetYmax = 0;
        engine::Vector3 startOffset;
        engine::Ref<engine::Transform> startTransform;
        std::string fontName;
        int32_t fontSize = 0;
        std::string text;
        float delay = 0;
        int32_t depth = 0;
        int32_t panelDepth = 0;
    };
    struct Curve {
        std::string name;
        // Shared with the texts that use it, so new curves never pull one
        // out from under a text on screen.
        std::shared_ptr<const engine::AnimationCurve> ac;
    };
    struct CurveEnd {
        float end = 0;
    };
    struct Pause {
        std::string name;
        std::vector<engine::Vector2> times;  // x: when, y: how long
    };
    struct Entry {
        engine::Ref<engine::Transform> transform;
        engine::Ref<toolkit::UILabel> label;
        engine::Vector3 targetPos;
        engine::Vector3 targetOffset;
        engine::Ref<engine::Transform> targetTransform;
        float offsetX = 0;
        float offsetY = 0;
        uint32_t uid = 0;
        float time = 0;
        int32_t type = 0;
        int32_t isSelf = 0;
        std::shared_ptr<const engine::AnimationCurve> curveOffsetCur, curveAlphaCur, curveScaleCur;
        float curveOffsetEnd = 0, curveAlphaEnd = 0, curveScaleEnd = 0;
        float waitTime = 0;
        std::string fontName;
    };

    engine::Ref<engine::Camera> gameCamera;
    engine::Ref<engine::Camera> uiCamera;
    engine::Ref<engine::GameObject> mFollowClone;
    engine::Ref<engine::Transform> followContainer;
    int32_t maxCount = 20;
    std::vector<Curve> curveOffsetList, curveAlphaList, curveScaleList;
    std::vector<CurveEnd> curveOffsetEndList, curveAlphaEndList, curveScaleEndList;
    std::vector<Pause> pauseList;
    std::map<std::string, engine::Ref<engine::Object>, std::less<>> mFontDic;
    std::vector<Entry*> mUsingList;
    std::vector<Entry*> mWaitList;
    std::map<std::string, std::vector<Entry*>, std::less<>> mUnused;
    std::map<std::string, engine::Ref<engine::Transform>, std::less<>> mFontContainer;
    int32_t panelDepth = 21;

    void Start() override;
    void Update() override;

    void LoadFont(const std::string& pName);
    // Nine curves: offset, alpha, scale for self and target, then the three specials.
    void InitCurve(engine::AnimationCurve offsetSelf, engine::AnimationCurve offsetOther,
                   engine::AnimationCurve alphaSelf, engine::AnimationCurve alphaOther,
                   engine::AnimationCurve scaleSelf, engine::AnimationCurve scaleOther, engine::AnimationCurve offsetSp,
                   engine::AnimationCurve alphaSp, engine::AnimationCurve scaleSp);
    void InitPause(std::vector<engine::Vector2> timesSelf, std::vector<engine::Vector2> timesOther,
                   std::vector<engine::Vector2> timesSp);
    // False, with a warning, for a request the display cannot show (unknown
    // category, no curves yet); false without one when the cap refuses it.
    bool Add(const AddParam& param);
    void ClearList();
    // Shown plus waiting texts.
    size_t GetCount() const { return mUsingList.size() + mWaitList.size(); }

    engine::Object* getFont(const std::string& fontName) const;
    void OnAssestLoadedCallBack(const std::string& assetName, engine::Ref<engine::Object> obj);

private:
    Entry* Create(const AddParam& param, float pOffsetX, float pOffsetY);
    Entry* GetEntry(const std::string& pFontName);
    engine::Transform* GetParent(const std::string& pFontName);
    void ChangePos(Entry& entry);
    void SetCurveVal(Entry& entry, int isSelf);
    void SetLable(toolkit::UILabel* label, const std::string& pFontName, int fontSize);
    void Delete(Entry* entry);
    float Draw(float a, float b);

    std::vector<std::unique_ptr<Entry>> m_entries;  // owns every entry, pooled or not
    std::mt19937 m_random{0x5eed};
    // Scratch of the tick.
    engine::Vector3 mTmpPos, mTmpPosB;
    float mTmpScale = 0, mCurrentTime = 0, mTotalEnd = 0, mOffsetX = 0, mOffsetY = 0;
    Entry* mEntry = nullptr;
};
