/*
 * Turns each accepted Add request into a label that Update moves, fades and scales until its
 * longest curve has ended. Create takes an entry from the idle list of its font or clones the
 * template, and Delete puts it back there. The curves, the pauses and the template must be in
 * place before Add. The component switches itself off in Update when nothing is shown or waiting,
 * and Add switches it on again.
 */
#include "system/effects/CFollowBlood.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "engine/Time.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/scene/CCamera.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/text/FontFace.h"
#include "toolkit/text/UIFont.h"

using engine::Vector3;

// The index is the category number carried by AddParam::isSelf, so this order must match the order
// in which InitCurve and InitPause push their records.
const char* const CFollowBlood::kCategoryNames[kCategoryCount] = {"自己", "目标", "特殊"};

// Without a CCamera the camera fields keep what they hold. The template's own label is made
// transparent so that only its clones, set back to alpha 1 in GetEntry, can be seen.
void CFollowBlood::Start() {
    if (CCamera* c = CCamera::getInstance()) {
        gameCamera = c->mainCamera;
        uiCamera = c->uiCamera;
    }
    if (mFollowClone) {
        if (auto l = mFollowClone->GetComponent<toolkit::UILabel>()) l->SetAlpha(0);
    }
}

void CFollowBlood::LoadFont(const std::string& pName) {
    // The load may finish after this component is gone, so the callback tests its reference before
    // using it.
    engine::Ref<CFollowBlood> self(this);
    CLoaderManager::GetInstance()->LoadAsyn(
        pName,
        [self](const std::string& assetName, engine::Ref<engine::Object> obj, const script::Value&) {
            if (self) self->OnAssestLoadedCallBack(assetName, obj);
        },
        false, false, script::Value(), true);
}

// Accepts an object carrying a UIFont component, or a FontFace or UIFont itself; another kind of
// asset is dropped. The font is stored under the name the loader reports, and getFont must be
// asked for that same name.
void CFollowBlood::OnAssestLoadedCallBack(const std::string& assetName, engine::Ref<engine::Object> obj) {
    engine::Ref<engine::Object> font;
    if (auto go = obj.As<engine::GameObject>())
        font = go->GetComponent<toolkit::UIFont>();
    else if (obj.As<toolkit::FontFace>() || obj.As<toolkit::UIFont>())
        font = obj;
    if (!font) return;
    CLoader::CPoolManager::GetInstance()->CacheDontDestroyObj(assetName, font.get());
    mFontDic[assetName] = font;
}

// Null until the font has arrived. SetLable hands that null to the label and does not ask again,
// so a text created too early is not corrected when the font loads.
engine::Object* CFollowBlood::getFont(const std::string& fontName) const {
    auto it = mFontDic.find(fontName);
    return it == mFontDic.end() ? nullptr : it->second.get();
}

void CFollowBlood::InitCurve(engine::AnimationCurve offsetSelf, engine::AnimationCurve offsetOther,
                             engine::AnimationCurve alphaSelf, engine::AnimationCurve alphaOther,
                             engine::AnimationCurve scaleSelf, engine::AnimationCurve scaleOther,
                             engine::AnimationCurve offsetSp, engine::AnimationCurve alphaSp,
                             engine::AnimationCurve scaleSp) {
    // Fills one list in category order and rebuilds its end times beside it, so a curve and its
    // end share an index.
    auto fill = [](std::vector<Curve>& list, std::vector<CurveEnd>& ends, engine::AnimationCurve a,
                   engine::AnimationCurve b, engine::AnimationCurve c) {
        list.clear();
        using P = std::shared_ptr<const engine::AnimationCurve>;
        list.push_back({kCategoryNames[0], P(std::make_shared<engine::AnimationCurve>(std::move(a)))});
        list.push_back({kCategoryNames[1], P(std::make_shared<engine::AnimationCurve>(std::move(b)))});
        list.push_back({kCategoryNames[2], P(std::make_shared<engine::AnimationCurve>(std::move(c)))});
        ends.clear();
        for (const Curve& k : list) {
            CurveEnd e;
            k.ac->GetEndTime(e.end);
            ends.push_back(e);
        }
    };
    fill(curveOffsetList, curveOffsetEndList, std::move(offsetSelf), std::move(offsetOther), std::move(offsetSp));
    fill(curveAlphaList, curveAlphaEndList, std::move(alphaSelf), std::move(alphaOther), std::move(alphaSp));
    fill(curveScaleList, curveScaleEndList, std::move(scaleSelf), std::move(scaleOther), std::move(scaleSp));
}

// Replaces the pauses of all three categories. Update reads this list directly, so new pauses also
// reach texts already on screen, whereas curves are fixed when a text is created.
void CFollowBlood::InitPause(std::vector<engine::Vector2> timesSelf, std::vector<engine::Vector2> timesOther,
                             std::vector<engine::Vector2> timesSp) {
    pauseList.clear();
    pauseList.push_back({kCategoryNames[0], std::move(timesSelf)});
    pauseList.push_back({kCategoryNames[1], std::move(timesOther)});
    pauseList.push_back({kCategoryNames[2], std::move(timesSp)});
}

// Scales the raw generator value to u between 0 and 1 and interpolates: a = 30, b = -10 and u =
// 0.25 give 30 + (-40) * 0.25 = 20. The seed is fixed, so each new component draws the same
// sequence.
float CFollowBlood::Draw(float a, float b) {
    // Both ends included; a above b is allowed.
    const float u = float(m_random() - m_random.min()) / float(m_random.max() - m_random.min());
    return a + (b - a) * u;
}

bool CFollowBlood::Add(const AddParam& param) {
    // Each list is held against the cap on its own. Clamping comes first because a negative
    // maxCount cast to size_t would be huge and lift the cap.
    if (mUsingList.size() > size_t(std::max(0, maxCount)) || mWaitList.size() > size_t(std::max(0, maxCount)))
        return false;
    // Despite its name isSelf is an index, not a flag: 0, 1 or 2 once InitCurve and InitPause have
    // run.
    const int c = param.isSelf;
    const auto has = [c](const auto& list) { return c >= 0 && size_t(c) < list.size(); };
    // Scripts may write the lists themselves: a record without its curve counts as none.
    const auto hasCurve = [&has, c](const std::vector<Curve>& list) { return has(list) && list[size_t(c)].ac; };
    // SetCurveVal indexes these lists without checks, so every one of them must be proven long
    // enough here.
    if (!hasCurve(curveOffsetList) || !hasCurve(curveAlphaList) || !hasCurve(curveScaleList) ||
        !has(curveOffsetEndList) || !has(curveAlphaEndList) || !has(curveScaleEndList) || !has(pauseList)) {
        DB::LogWarning("CFollowBlood.Add: no curves or pauses for category " + std::to_string(c) +
                       "; the text is not shown");
        return false;
    }
    if (!mFollowClone) {
        DB::LogWarning("CFollowBlood.Add: the text template is not loaded; the text is not shown");
        return false;
    }
    // Drawn once per text: x becomes a sideways speed and y the factor applied to the offset
    // curve.
    const float x = Draw(param.offsetXmin, param.offsetXmax);
    const float y = Draw(param.offsetYmin, param.offsetYmax);
    Entry* e = Create(param, x, y);
    if (!e) return false;
    // The first text is shown at once; later ones queue so that texts requested together do not
    // start together.
    if (mUsingList.empty())
        mUsingList.push_back(e);
    else
        mWaitList.push_back(e);
    SetEnabled(true);
    return true;
}

// An entry may come from an earlier text, so each per-text field is written again. The target and
// its offset must be set before ChangePos, which computes the position from them.
CFollowBlood::Entry* CFollowBlood::Create(const AddParam& param, float pOffsetX, float pOffsetY) {
    Entry* e = GetEntry(param.fontName);
    if (!e) return nullptr;
    e->uid = param.uid;
    e->isSelf = param.isSelf;
    e->type = param.type;
    e->targetOffset = param.startOffset;
    e->offsetX = pOffsetX;
    e->offsetY = pOffsetY;
    e->time = 0;
    e->waitTime = 0;
    e->targetTransform = param.startTransform;
    e->label->SetAlpha(1);
    e->label->SetText(param.text);
    e->label->SetDepth(param.depth);
    e->fontName = param.fontName;
    // The panel belongs to the font's container, so the depth of the latest request applies to all
    // texts of that font.
    if (engine::Transform* parent = e->transform->GetParent()) {
        if (auto panel = parent->GetGameObject()->GetComponent<toolkit::UIPanel>()) panel->SetDepth(param.panelDepth);
    }
    ChangePos(*e);
    SetCurveVal(*e, param.isSelf);
    SetLable(e->label.get(), param.fontName, param.fontSize);
    return e;
}

// Returns null only when a fresh clone has no label; Add then returns false.
CFollowBlood::Entry* CFollowBlood::GetEntry(const std::string& pFontName) {
    std::vector<Entry*>& idle = mUnused[pFontName];
    Entry* e = nullptr;
    if (idle.empty()) {
        engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(mFollowClone, GetParent(pFontName));
        engine::Ref<toolkit::UILabel> label = copy ? copy->GetComponent<toolkit::UILabel>() : nullptr;
        if (!label) {
            DB::LogWarning("CFollowBlood: the text template carries no label");
            if (copy) engine::GameObject::Destroy(copy);
            return nullptr;
        }
        // The lists hold raw pointers. Owning each entry through a unique_ptr keeps its address
        // stable while m_entries grows.
        m_entries.push_back(std::make_unique<Entry>());
        e = m_entries.back().get();
        e->transform = engine::Ref<engine::Transform>(copy->GetTransform());
        e->label = label;
        e->label->SetDepth(0);
        // Room for every entry of this font in its idle list, so Delete never allocates.
        idle.reserve(m_entries.size());
    } else {
        e = idle.back();
        idle.pop_back();
    }
    if (e->label) e->label->SetAlpha(1);
    return e;
}

engine::Transform* CFollowBlood::GetParent(const std::string& pFontName) {
    auto it = mFontContainer.find(pFontName);
    // An empty reference counts as missing: the container is built again and replaces the stored
    // one.
    if (it != mFontContainer.end() && it->second) return it->second.get();
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(pFontName);
    go->GetTransform()->SetParent(followContainer.get(), false);
    go->GetTransform()->SetLocalScale(Vector3::one());
    const int layer = engine::LayerNames::NameToLayer("Back2d");
    if (layer >= 0) go->SetLayer(layer);
    // Only a starting depth, since Create overwrites it with the panelDepth of the request.
    go->AddComponent<toolkit::UIPanel>()->SetDepth(panelDepth);
    mFontContainer[pFontName] = engine::Ref<engine::Transform>(go->GetTransform());
    return go->GetTransform();
}

void CFollowBlood::SetLable(toolkit::UILabel* label, const std::string& pFontName, int fontSize) {
    label->SetAmbiguousFont(getFont(pFontName));
    label->SetFontSize(fontSize);
    // Text waiting its turn already has alpha 1, so this tiny scale is what hides it until Update
    // applies the scale curve.
    label->GetTransform()->SetLocalScale({0.001f, 0.001f, 0.001f});
}

// Relies on Add having checked the index. End times are copied along with the curves, so a later
// InitCurve does not change how long this text lives.
void CFollowBlood::SetCurveVal(Entry& entry, int c) {
    const size_t i = size_t(c);
    entry.curveOffsetCur = curveOffsetList[i].ac;
    entry.curveAlphaCur = curveAlphaList[i].ac;
    entry.curveScaleCur = curveScaleList[i].ac;
    entry.curveOffsetEnd = curveOffsetEndList[i].end;
    entry.curveAlphaEnd = curveAlphaEndList[i].end;
    entry.curveScaleEnd = curveScaleEndList[i].end;
}

void CFollowBlood::ChangePos(Entry& entry) {
    engine::Transform* t = entry.transform.get();
    if (!t) return;
    // With a target at (10, 0, 5) and an offset of (0, 2, 0) the point is (10, 2, 5). Without a
    // target the offset itself is the world position.
    mTmpPos = entry.targetTransform ? entry.targetTransform->GetPosition() + entry.targetOffset : entry.targetOffset;
    if (gameCamera && uiCamera) {
        // The viewport point is what the two cameras have in common: the game camera projects into
        // it and the UI camera turns it back into a position in its own world.
        mTmpPosB = gameCamera->WorldToViewportPoint(mTmpPos);
        mTmpPos = uiCamera->ViewportToWorldPoint(mTmpPosB);
    }
    // Setting the world position and reading back the local one converts the point into the
    // container's space, where Update adds the drift.
    t->SetPosition(mTmpPos);
    const Vector3 local = t->GetLocalPosition();
    entry.targetPos = Vector3(local.x, local.y, 0);
}

// Pools the entry without destroying its label. The caller must take it out of mUsingList or
// mWaitList, or it would be animated and idle at once.
void CFollowBlood::Delete(Entry* entry) {
    entry->targetPos = Vector3();
    if (entry->label) {
        entry->label->SetText("");
        entry->label->SetAlpha(0);
    }
    entry->targetTransform.reset();
    mUnused[entry->fontName].push_back(entry);
}

// Leaves the component enabled; the next Update finds both lists empty and switches it off.
void CFollowBlood::ClearList() {
    for (Entry* e : mWaitList) Delete(e);
    for (Entry* e : mUsingList) Delete(e);
    mWaitList.clear();
    mUsingList.clear();
}

void CFollowBlood::Update() {
    if (!mWaitList.empty()) {
        mEntry = mWaitList.back();
        mWaitList.pop_back();
        mEntry->time = 0;
        mEntry->waitTime = 0;
        mUsingList.push_back(mEntry);
    } else if (mUsingList.empty()) {
        SetEnabled(false);
        return;
    }
    const float dt = engine::Time::GetDeltaTime();
    // Walks backwards so that an erase shifts only entries already handled this frame.
    for (size_t k = mUsingList.size(); k-- > 0;) {
        Entry& e = *mUsingList[k];
        // Such an entry is not pooled, because GetEntry would hand it out again.
        if (!e.transform || !e.label) {
            // Its label went with a scene change: nothing left to show.
            mUsingList.erase(mUsingList.begin() + std::ptrdiff_t(k));
            continue;
        }
        // The time this frame would reach. It is stored in e.time only past the hold check, so a
        // held text resumes where it stopped.
        mCurrentTime = e.time + dt;
        if (e.targetTransform) ChangePos(e);
        // Sideways motion is linear and vertical motion follows the curve: at 0.5 seconds offsetX
        // 40 adds 20, and offsetY 100 with a curve value of 0.3 adds 30.
        e.transform->SetLocalPosition({e.targetPos.x + e.offsetX * mCurrentTime,
                                       e.targetPos.y + e.offsetY * e.curveOffsetCur->Evaluate(mCurrentTime), 0});
        if (e.waitTime > 0) {
            // Held: follows its target, keeps its time, alpha and scale.
            e.waitTime -= dt;
            continue;
        }
        // The pause list may have been replaced (by a script) since the text started.
        if (e.isSelf >= 0 && size_t(e.isSelf) < pauseList.size()) {
            for (const engine::Vector2& pause : pauseList[size_t(e.isSelf)].times) {
                // Fires in the frame that steps over the point: for a pause (0.5, 0.2), going from
                // 0.49 to 0.51 sets waitTime to 0.2. The time then stored is past 0.5, so the same
                // point does not hold the text twice.
                if (mCurrentTime > pause.x && e.time < pause.x) {
                    e.waitTime = pause.y;
                    break;
                }
            }
        }
        e.time = mCurrentTime;
        mTotalEnd = std::max({e.curveScaleEnd, e.curveOffsetEnd, e.curveAlphaEnd});
        // The longest curve decides: ends of 0.3, 1.0 and 0.8 keep the text until its time exceeds
        // 1.0.
        if (mTotalEnd < mCurrentTime) {
            // The reference e is to the entry, not to its slot in the list, so it stays valid for
            // Delete after the erase.
            mUsingList.erase(mUsingList.begin() + std::ptrdiff_t(k));
            Delete(&e);
            continue;
        }
        e.label->SetAlpha(e.curveAlphaCur->Evaluate(mCurrentTime));
        // The floor keeps a curve value of zero or below from collapsing or mirroring the label.
        mTmpScale = std::max(e.curveScaleCur->Evaluate(mCurrentTime), 0.001f);
        e.transform->SetLocalScale({mTmpScale, mTmpScale, mTmpScale});
    }
}
