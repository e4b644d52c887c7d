/*
 * Builds the table that pairs each script-visible class name with the function that registers it.
 * Nothing is registered here: the code only collects names and function addresses, and whoever
 * receives the list makes the calls with a Lua state. GetBindList joins three sources in order:
 * its own entries, the toolkit entries spliced into the UI section, and the entries stored by
 * AddExport. That store is the one piece of state shared between calls, so an AddExport counts
 * only for lists built after it.
 */
#include "system/all/BindCustom.h"

#include <string_view>

// Declares Register<X> (defined in X_lua.cpp) and appends it.
#define GAME_EXPORT(X)                      \
    do {                                    \
        void Register##X(lua_State*);       \
        list.push_back({#X, &Register##X}); \
    } while (0)

namespace {
// Holds the added entries in a function-local static, which is constructed on first use. AddExport
// therefore works even when called from another file's static initialiser. The reference returned
// is to the store itself, so edits through it persist.
script::BindList& AddedExports() {
    static script::BindList added;
    return added;
}
}  // namespace

script::BindList BindCustom::GetBindList() {
    // The name matters: GAME_EXPORT appends to whatever variable called `list` is in scope.
    script::BindList list;
    // Only a capacity hint that avoids regrowth while appending. The list still grows past it, so
    // adding a class does not require changing the number.
    list.reserve(232);

    // 1. Start-up and core services
    GAME_EXPORT(CSendPoint);
    // The macro makes this {"CCamera", &RegisterCCamera}. Its declaration sits in a block, yet
    // names a function of the enclosing global namespace, so a definition inside another namespace
    // would not match and the link would fail.
    GAME_EXPORT(CCamera);
    GAME_EXPORT(GameData);
    GAME_EXPORT(GlobalPath);
    GAME_EXPORT(DB);
    GAME_EXPORT(TimeManager);
    GAME_EXPORT(CEventDelegate);
    GAME_EXPORT(Util);
    GAME_EXPORT(StringMD5);
    GAME_EXPORT(UtilAnimation);
    GAME_EXPORT(UtilAnimator);
    GAME_EXPORT(UtilCamera);
    GAME_EXPORT(UtilGameObject);
    GAME_EXPORT(UtilInt64);
    GAME_EXPORT(UtilTime);
    GAME_EXPORT(CMathX);
    GAME_EXPORT(Bezier);
    GAME_EXPORT(BigNumber);

    // 2. Lua scripting bridge
    GAME_EXPORT(CLuaManager);

    // 3. Server connection
    GAME_EXPORT(CNetMonitor);
    GAME_EXPORT(CByteBuffer);
    GAME_EXPORT(CDataPackage);
    GAME_EXPORT(CByteBufferPool);

    // 4. Asset loading and pools
    GAME_EXPORT(CLoaderManager);
    GAME_EXPORT(CLoaderCache);
    GAME_EXPORT(CDefaultAssetManager);
    GAME_EXPORT(CDependenceManager);
    GAME_EXPORT(CAssetLoaderManager);
    // 5. UI widgets and input (then the UI toolkit's classes)
    GAME_EXPORT(CMonUIManager);
    {
        // Written out because the macro uses one token for both the text and the function name,
        // and a token cannot contain a dot. The script name takes the dot, the function an
        // underscore. ExportReference reads such a name as a path: the global table CMonUIManager,
        // then its field TEventData.
        void RegisterCMonUIManager_TEventData(lua_State*);
        list.push_back({"CMonUIManager.TEventData", &RegisterCMonUIManager_TEventData});
    }
    GAME_EXPORT(CLongPress);
    GAME_EXPORT(CScreenTool);
    GAME_EXPORT(CBadWordChecker);
    GAME_EXPORT(CTextMeshSetValue);
    GAME_EXPORT(CGetLabelWidth);
    GAME_EXPORT(UI_FictionLabelSet);
    // The game's wrap content in place of the toolkit's stock one.
    {
        // The macro cannot be used here, since the script name and the function name differ:
        // scripts see UIWrapContent, while the function carries the Game prefix.
        void RegisterGameUIWrapContent(lua_State*);
        list.push_back({"UIWrapContent", &RegisterGameUIWrapContent});
    }
    GAME_EXPORT(COnClick);
    GAME_EXPORT(CJoySystem);
    GAME_EXPORT(CJoySystemTween);
    GAME_EXPORT(UISkillButtonSystem);
    GAME_EXPORT(CLoopScrollView);
    GAME_EXPORT(CDragRotate);
    GAME_EXPORT(CTweenFlipCards);
    GAME_EXPORT(CDManager);
    GAME_EXPORT(CAnimTimer);
    GAME_EXPORT(CBottomTips);
    GAME_EXPORT(UIRedData);
    // The toolkit list is a fresh temporary that lives until the loop ends, so its entries can be
    // moved out without affecting later calls.
    for (script::BindEntry& e : GetToolkitBindList()) list.push_back(std::move(e));
    // 6. Hot update and launcher
    GAME_EXPORT(CHotfixManagerNew);
    GAME_EXPORT(CSubPackageManager);
    GAME_EXPORT(CLoginManager);
    GAME_EXPORT(CLoadSlider);
    GAME_EXPORT(UILoadProgress);
    GAME_EXPORT(UtilityZip);
    GAME_EXPORT(UtilityLZMA);
    // 7. World view
    GAME_EXPORT(CAPathGrid);
    GAME_EXPORT(CAPathFindPath);
    GAME_EXPORT(CMovePath);
    GAME_EXPORT(CSceneManager);
    GAME_EXPORT(CMovieManager);
    GAME_EXPORT(CSoundsManager);
    GAME_EXPORT(CSoundPlayer);
    GAME_EXPORT(CButtonVoice);
    GAME_EXPORT(CamCtrl);
    GAME_EXPORT(ShakeOrder);
    GAME_EXPORT(CamPathTween);
    GAME_EXPORT(CFollowAvatar);
    GAME_EXPORT(CShenBing);
    GAME_EXPORT(CSHenBingSingle);
    GAME_EXPORT(CTower);
    GAME_EXPORT(CLayerCtrl);
    GAME_EXPORT(InputMotion);
    GAME_EXPORT(CAvatarManager);
    GAME_EXPORT(CAvatarData);
    GAME_EXPORT(CAvatar);
    GAME_EXPORT(AvatarCapsule);
    GAME_EXPORT(CAvatarElementData);
    GAME_EXPORT(CAvatarElementUpdate);
    GAME_EXPORT(CAvatarBinder);
    GAME_EXPORT(CAvatarModel);
    GAME_EXPORT(CAnimationMotion);
    GAME_EXPORT(CMoveMotion);
    GAME_EXPORT(CPlayerStep);
    GAME_EXPORT(UnitAnimation);
    GAME_EXPORT(CClipEvent);
    // 8. Effects and combat display
    GAME_EXPORT(CBattleManager);
    GAME_EXPORT(CFollowBlood);
    {
        // Nested types need the long form for their dotted names, and are entered after their
        // outer class.
        void RegisterCFollowBlood_AddParam(lua_State*);
        void RegisterCFollowBlood_Curve(lua_State*);
        void RegisterCFollowBlood_CurveEnd(lua_State*);
        void RegisterCFollowBlood_Pause(lua_State*);
        list.push_back({"CFollowBlood.AddParam", &RegisterCFollowBlood_AddParam});
        list.push_back({"CFollowBlood.Curve", &RegisterCFollowBlood_Curve});
        list.push_back({"CFollowBlood.CurveEnd", &RegisterCFollowBlood_CurveEnd});
        list.push_back({"CFollowBlood.Pause", &RegisterCFollowBlood_Pause});
    }
    GAME_EXPORT(CHeadAnchor);
    GAME_EXPORT(EfxOrder);
    GAME_EXPORT(EffectMoveData);
    GAME_EXPORT(FXController);
    GAME_EXPORT(CEfxManager);
    GAME_EXPORT(CEfxOnUISet);
    GAME_EXPORT(CHeadRect);
    GAME_EXPORT(CMeshFilter);
    GAME_EXPORT(CMeshFilterUVOffset);
    GAME_EXPORT(CMeshRenderAnimation);
    GAME_EXPORT(CMeshRenderSlider);
    GAME_EXPORT(CMeshRenderSliderProcess);
    GAME_EXPORT(BloodSlider);
    GAME_EXPORT(ParticleClip);
    GAME_EXPORT(CGray);
    GAME_EXPORT(CUniversalRP);
    GAME_EXPORT(IMGE_Bloom);
    // 9. Platform SDK, channels and device services
    GAME_EXPORT(ZebSDKInterface);
    // The platform variants are listed with no preprocessor condition, so the register function of
    // each one must link in every build, whatever the target.
    GAME_EXPORT(ZebSDKInterfaceAndroid);
    GAME_EXPORT(ZebSDKInterfaceIOS);
    GAME_EXPORT(ZebSDKInterfaceWindows);
    GAME_EXPORT(ZebSDKInterfaceDefault);
    GAME_EXPORT(ZebParams);
    GAME_EXPORT(ZebExtraGameData);
    GAME_EXPORT(ZebWebParams);
    GAME_EXPORT(PhoneInfo);
    GAME_EXPORT(PhoneInfoAndroid);
    GAME_EXPORT(PhoneInfoIOS);
    GAME_EXPORT(PhoneInfoDefault);
    GAME_EXPORT(PhoneInfoWindows);
    GAME_EXPORT(NotificationManager);
    GAME_EXPORT(WindowsRatio);
    GAME_EXPORT(CVoiceManager);
    GAME_EXPORT(CPressRecVoice);
    GAME_EXPORT(CVoiceSignAnim);
    GAME_EXPORT(PCChannalAPI);
    GAME_EXPORT(GameRuxChannelAPI);
    GAME_EXPORT(GameRuxEngineChannelAPI);
    // 10. Developer tools
    GAME_EXPORT(GameProfiler);
    // Engine and system types beyond the binding layer's own lists
    GAME_EXPORT(DateTime);

    // The embedding program's own classes
    for (const script::BindEntry& e : AddedExports()) list.push_back(e);
    // The added entries were copied rather than moved, so the store keeps them and the next call
    // returns them again.
    return list;
}

// Compares names by their characters, not by pointer, so `name` must be a terminated text and not
// null. Only earlier additions are searched: adding "CTower" does not replace the program's own
// entry but appends a second one with that name.
void BindCustom::AddExport(const char* name, script::BindFunction fn) {
    for (script::BindEntry& e : AddedExports()) {
        if (std::string_view(e.name) == name) {
            // Replaced in place, so the position is kept: adding A, B and then A again leaves A,
            // B, with A using the new function.
            e.fn = fn;
            return;
        }
    }
    AddedExports().push_back({name, fn});
}

// Lists already returned keep their copies; only later calls to GetBindList lose the added
// entries.
void BindCustom::ClearAddedExports() { AddedExports().clear(); }

// GetBindList calls this for its UI section, so a class entered here reaches the full list without
// a second line there.
script::BindList BindCustom::GetToolkitBindList() {
    script::BindList list;
    GAME_EXPORT(UIWidget);
    GAME_EXPORT(UIPanel);
    GAME_EXPORT(UIViewRoot);
    GAME_EXPORT(UICamera);
    GAME_EXPORT(UIHeadless);
    GAME_EXPORT(UIKit);
    GAME_EXPORT(UILabel);
    GAME_EXPORT(EmojiProvider);
    GAME_EXPORT(TextPrinter);
    GAME_EXPORT(UIFont);
    GAME_EXPORT(UIAtlas);
    GAME_EXPORT(UIBasicSprite);
    GAME_EXPORT(UISprite);
    GAME_EXPORT(UITexture);
    GAME_EXPORT(UIButtonColor);
    GAME_EXPORT(UIButton);
    GAME_EXPORT(UIToggle);
    GAME_EXPORT(UIInput);
    GAME_EXPORT(UIProgressBar);
    GAME_EXPORT(UISlider);
    GAME_EXPORT(UIScrollBar);
    GAME_EXPORT(UIScrollView);
    GAME_EXPORT(UIDragScrollView);
    GAME_EXPORT(UICenterOnChild);
    GAME_EXPORT(UIGridLayout);
    GAME_EXPORT(UITableLayout);
    GAME_EXPORT(UIDragDropItem);
    GAME_EXPORT(UIDropContainer);
    GAME_EXPORT(UIDropRoot);
    GAME_EXPORT(UIChoiceList);
    GAME_EXPORT(UIHintBox);
    GAME_EXPORT(UIHintSource);
    GAME_EXPORT(UITextTable);
    GAME_EXPORT(UILocalizedLabel);
    GAME_EXPORT(UIOptionSaver);
    GAME_EXPORT(UIObjectDragger);
    GAME_EXPORT(UIResizeHandle);
    GAME_EXPORT(UIPinToSide);
    GAME_EXPORT(UIFitToSide);
    GAME_EXPORT(UICameraPan);
    GAME_EXPORT(UICameraPanSurface);
    GAME_EXPORT(UIViewportFollower);
    GAME_EXPORT(UIPixelPerfectCamera);
    GAME_EXPORT(UIColorChooser);
    GAME_EXPORT(UIDebugOverlay);
    GAME_EXPORT(UITweener);
    GAME_EXPORT(PositionTween);
    GAME_EXPORT(ScaleTween);
    GAME_EXPORT(RotationTween);
    GAME_EXPORT(AlphaTween);
    GAME_EXPORT(ColorTween);
    GAME_EXPORT(WidthTween);
    GAME_EXPORT(HeightTween);
    GAME_EXPORT(UISpriteAnimation);
    GAME_EXPORT(UIEventSink);
    GAME_EXPORT(UITweenTrigger);
    GAME_EXPORT(UIAnimationTrigger);
    GAME_EXPORT(UIEventHooks);
    GAME_EXPORT(UIPressMotion);
    GAME_EXPORT(UIPressScale);
    GAME_EXPORT(UIPressOffset);
    GAME_EXPORT(UIPressRotation);
    GAME_EXPORT(UIClickSound);
    GAME_EXPORT(UIClickMessage);
    GAME_EXPORT(UIKeyTrigger);
    GAME_EXPORT(UIClickActivate);
    // UIWrapContent is left out on purpose: GetBindList enters that name itself, and a line here
    // would give the full list two entries for it.
    return list;
}

#undef GAME_EXPORT
