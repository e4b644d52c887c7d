#pragma once
// A flipbook over the sprites of the atlas whose names begin with a prefix
// (sorted), or over an explicit frame list "prefix,s1,s2,...", at a frame
// rate in real time.

#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/ComponentRegistry.h"
#include "toolkit/widgets/UISprite.h"

namespace toolkit {

class UISpriteAnimation : public engine::SwitchableComponent {
public:
    int framesPerSecond = 30;
    std::string namePrefix;
    bool loop = true;
    bool snap = true;  // pixel-perfect on every frame
    std::string eventID;
    std::string targetKey;

    const std::string& frameList() const { return m_strFrameList; }
    void SetFrameList(std::string list);
    void SetNamePrefix(std::string prefix);
    const std::vector<std::string>& frames() const { return mSpriteNames; }
    int frameIndex() const { return mIndex; }
    bool isPlaying() const { return mActive; }

    void RebuildSpriteList();
    void RebulidSpriteListByFrameList();
    void Play() { mActive = true; }
    void Pause() { mActive = false; }
    void ResetToBeginning();

    static void DeclareFields(engine::Fields<UISpriteAnimation>& f);

protected:
    void Start() override;
    void Update() override;

private:
    void Show();
    std::string m_strFrameList;
    std::vector<std::string> mSpriteNames;
    engine::Ref<UISprite> mSprite;
    float mDelta = 0;
    int mIndex = 0;
    bool mActive = true;
};

}  // namespace toolkit
