// Every exported class offers each listed member in the form the scripts
// call it by: a constructor, a static member (Class.Member), an instance
// member (obj:Member), a property read and written or only read or only
// written, or a named value; and the members meant to stay hidden are
// absent. A class added to the export list without a row here fails.

#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "system/all/BindCustom.h"
#include "system/all/ExportReference.h"
#include "system/all/ExportWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = ExportMember::Kind;

// Forms: "new" constructor, "static" static method, "method" instance method,
// "srw"/"sr" static property read-write/read-only, "rw"/"r"/"w" instance
// property, "value" named value, "none" not reachable.
struct Row {
    // The name as the export list spells it, with the dot for a nested class, as in
    // "CFollowBlood.Curve". It is turned into a std::string key when the rows are looked up, so
    // the spelling must match the list exactly, upper and lower case included.
    const char* cls;
    // Pairs of member name first and expected form second. Each pair is looked up by itself, so
    // their order has no effect on the result. A member has one form at a time, so naming it twice
    // with two different forms makes at least one of the checks fail.
    std::vector<std::pair<const char*, const char*>> members;
};

// "a b c" -> each with one form.
std::vector<std::pair<const char*, const char*>> All(const char* form, std::initializer_list<const char*> names) {
    // Holds bare pointers, not copies of the text. That works because the callers pass string
    // literals, which last as long as the program; a pointer into a temporary std::string would
    // dangle once the table is built.
    std::vector<std::pair<const char*, const char*>> out;
    // The pair is name then form, the reverse of the parameter order of All. For example All("rw",
    // {"uid", "part"}) gives {"uid", "rw"} and {"part", "rw"}.
    for (const char* n : names) out.emplace_back(n, form);
    return out;
}

// Joins the groups of one class into a single row. The groups exist only to keep the table short,
// one for each form; after this call the row no longer knows them. For UtilTime, four "static"
// names and three "sr" names become one row of seven pairs. An empty group list would give a row
// that checks only that the class is exported and reachable.
Row Make(const char* cls, std::initializer_list<std::vector<std::pair<const char*, const char*>>> groups) {
    // The row starts with no members and the loop below fills it. Only the pointer to the class
    // name is kept, so cls must be a literal, as it is in the table.
    Row r{cls, {}};
    // Each group goes in at the end, so the row keeps the order of the table, and so do the
    // failure messages. The groups are copied, because the elements of an initializer_list are
    // const and cannot be moved from.
    for (const auto& g : groups) r.members.insert(r.members.end(), g.begin(), g.end());
    return r;
}

// The table of what scripts may count on, one row for each class. A new exported class needs a row
// here, and a class taken off the export list needs its row removed, since the first test compares
// in both directions. Two rows with one class name do not add up: the tests key rows by name, and
// the later one takes the place of the earlier.
const std::vector<Row>& Rows() {
    // Built at the first call and kept until the program ends, so the tests can hold pointers to
    // its rows. In each row "New" stands for the constructor, though a script makes an object by
    // calling the class itself, as in CByteBuffer(). A class with "New" under "none" must have no
    // constructor for scripts. The "none" names are the only check that something stays hidden, so
    // a member that must not be reached has to be named there.
    static const std::vector<Row> rows = {
        Make("CSendPoint", {All("new", {"New"}), All("static", {"SendPointData"})}),
        Make("CCamera", {All("static", {"getInstance"}), All("method", {"SetCullingMaskNothing", "ResetCullingMask"}),
                         All("rw", {"uiRoot", "mainCamera", "headCamera", "uiCamera", "mLight", "uiGame", "uiMain",
                                    "uiAlert", "uiFloat", "uiMask"}),
                         All("none", {"_originalCullingMask"})}),
        Make("GameData",
             {All("new", {"New"}), All("static", {"getInstance"}),
              All("method", {"Init", "Save", "Delete", "GetLocalValue", "GetSourceValue"}),
              All("srw", {"key_bigVersion", "key_miniVersion", "key_auditVersion", "key_bundleVersionCode",
                          "key_hotfix_flag", "key_packgeType", "key_platformMacro", "key_subpackageIndex",
                          "key_subpackageTotal", "key_debug_log_local", "key_debug_log_https", "key_external_test",
                          "key_external_channel_id", "key_internal_channel_id", "key_hotfix_version"})}),
        Make("GlobalPath", {All("new", {"New"}), All("static", {"NoticeListLink", "GetStatisticsLink", "GetPointLink"}),
                            All("srw", {"frameLimit", "is_lua_encry", "lua_encry_key", "pv_version", "isReLogin",
                                        "isReSelect", "isRelease", "isBackground", "isOpenPush", "isSyncAtlas",
                                        "isSyncTU", "isInitedGame", "platform", "ServerListCache"}),
                            All("sr", {"package_type", "platform_macro", "hotfix_flag", "external_test", "platType",
                                       "mark", "LogUrl", "HotfixUrl", "AssetsUrl"}),
                            All("none", {"ApplyHotfixUrl", "PATH_LUA", "protocol", "domain", "cdnDomain"})}),
        Make("DB", {All("method", {"AddListener", "RemoveListener", "SendLogByHttp"}),
                    All("static", {"AddIgnoreItem", "Log", "LogWarning", "LogError", "getInstance", "FilterLogType",
                                   "EnableDebug"}),
                    All("srw", {"HTTP_COUNT_MAX", "HTTP_INTERVAL", "IsActive", "IsActiveHttp"}),
                    All("none", {"LOG_FILE_SIZE", "LogCallbackHandler", "LogScriptError"})}),
        Make("TimeManager",
             {All("static", {"ScheduleFrame", "ScheduleTime", "RemoveSchedule", "RunAfterTime", "RunAfterFrame",
                             "RunTimeEvery", "RunFrameEvery", "RunAtServerTime", "RunAtNewDay"})}),
        Make("CEventDelegate", {All("new", {"New"}), All("w", {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v8_1",
                                                               "v9", "v10", "v11", "v12", "v13"})}),
        Make("Util", {All("new", {"New"}),
                      All("static", {"getMs",
                                     "getS",
                                     "GetRemianTimeStr",
                                     "GetDaysSpan",
                                     "GetMD5HashCode",
                                     "ComputeMD5",
                                     "EscapeCharacter",
                                     "GetStrJsonValue",
                                     "HexToColor",
                                     "Ckeditor",
                                     "UnicodeToUtf8",
                                     "AndOperation",
                                     "Band",
                                     "RShift",
                                     "LShift",
                                     "High64",
                                     "GetbitValue",
                                     "IsHasEnoughAvailMemory",
                                     "DeleteDirectory",
                                     "ensureDir",
                                     "GetZipFilenum",
                                     "UnpackFiles",
                                     "PackFiles",
                                     "getTransChildren",
                                     "ChangeLayer",
                                     "GetTarnsformByName"}),
                      All("none", {"ConvertStringToDateTime"})}),
        Make("StringMD5", {All("static", {"strToMD5"})}),
        Make("UtilAnimation", {All("static", {"GetState"})}),
        Make("UtilAnimator", {All("static", {"ForceCrossFade"})}),
        Make("UtilCamera", {All("static", {"AddStack", "RemoveStack", "ClearStack"})}),
        Make("UtilGameObject",
             {All("static", {"GetChild", "FindChild", "RemoveComponent", "DestroySelf", "DestroyImmediateSelf",
                             "ChangeLayerRecursively", "GetFullPath", "CopySelf"})}),
        Make("UtilInt64", {All("static", {"CompareLong", "CompareULong", "OperateLong", "OperateULong"})}),
        Make("UtilTime", {All("static", {"GetBaseTime", "DeltaSeconds", "GetDateTime", "GetTimeStamp"}),
                          All("sr", {"ONE_DAY_SECONDS", "ONE_HOUR_SECONDS", "ONE_MINUTE_SECONDS"})}),
        Make("CMathX", {All("new", {"New"}), All("static", {"Angle",
                                                            "CompareGrid",
                                                            "Direction",
                                                            "DirectionGrid",
                                                            "Distance",
                                                            "DistanceOfHorizontal",
                                                            "DistanceOfVertical",
                                                            "DistanceSquare",
                                                            "EularAngle",
                                                            "EularOfHorizontal",
                                                            "GapValueBetweenEuler",
                                                            "GetEualrAngleFormDirection",
                                                            "GetIfInRectArea",
                                                            "GetScreemDistance",
                                                            "PositionNextGrid",
                                                            "PositionNextGridByDir",
                                                            "RandomEularY",
                                                            "VectorFormTo",
                                                            "VectorTranslator",
                                                            "bit_and",
                                                            "bit_left",
                                                            "bit_not",
                                                            "bit_or",
                                                            "bit_right"})}),
        Make("Bezier",
             {All("new", {"New"}), All("method", {"GetPointAtTime"}), All("rw", {"p0", "p1", "p2", "p3", "ti"})}),
        Make("BigNumber", {All("new", {"New"}), All("static", {"BigNumAdd", "BigNumSub", "BigNumMul", "BigNumDiv",
                                                               "BigNumCompare", "gcd", "IsEachPrime"})}),
        Make("CLuaManager",
             {All("static", {"getInstance"}), All("method", {"reInitLua", "doTaskNextFrame", "QuitGame"}),
              All("none", {"callFunction", "callFunctionByName", "callLuaFunc", "initLua", "onUpdate", "CloseState",
                           "LuaError"})}),
        Make("CNetMonitor", {All("method", {"SendMessage", "AddSocketConnect", "GetSocketByAddr", "CloseSocketByAddr",
                                            "ClearSocketConnect", "Release", "EnableHeartBeatsTimer", "GetHtml",
                                            "SendAttack", "SendMove"}),
                             All("static", {"getInstance", "GetIPv6"}), All("srw", {"g_instance"})}),
        Make("CByteBuffer",
             {All("new", {"New"}),
              All("method",
                  {"ReadByte",   "ReadInt",   "ReadString", "ReadLong",    "ReadULong", "ReadFloat",  "ReadDouble",
                   "ReadBytes",  "WriteByte", "WriteInt",   "WriteString", "WriteLong", "WriteFloat", "WriteDouble",
                   "WriteBytes", "WriteSize", "ReadSize",   "writeNumPos", "Reset",     "Clear",      "ToBytes"})}),
        Make("CDataPackage", {All("new", {"New"}),
                              All("rw", {"magic", "version", "serialno", "servantname", "checksum", "flag", "size"}),
                              All("method", {"ReadInt", "WriteInt", "ReadString", "Reset"})}),
        Make("CByteBufferPool",
             {All("new", {"New"}),
              All("method", {"toString", "initPool", "popDp", "pushDp", "popByteBuffer", "pushByteBuffer"}),
              All("static", {"getInstance"}), All("srw", {"POOL_SIZE", "m_instance"}), All("none", {"m_Stack"})}),
        Make("CMonUIManager", {All("new", {"New"}), All("static", {"getInstance"}),
                               All("method", {"createUI", "preLoadUI", "createUISync", "showUI", "closeUI", "destoryUI",
                                              "getGameObject", "getComponent", "setValue", "GetTextureByResource"}),
                               All("none", {"sendEvent", "g_instance", "m_uiPools", "m_uiRootTF"})}),
        Make("CMonUIManager.TEventData",
             {All("new", {"New"}), All("rw", {"m_objTarget", "m_strTargetKey", "m_strViewName"})}),
        Make("CLongPress",
             {All("rw", {"EventID", "targetKey", "Duration", "m_UIManager"}), All("none", {"_lastPress", "m_bPress"})}),
        Make("CScreenTool",
             {All("new", {"New"}), All("static", {"GetInstance"}), All("r", {"realScreenWidth", "realScreenHeight"}),
              All("method", {"ScreenShots", "ResetTexture"})}),
        Make("CLoaderManager",
             {All("new", {"New"}), All("static", {"GetInstance"}), All("srw", {"m_instance"}),
              All("method", {"LoadAsyn", "LoadSync", "CheckExistFile", "GetDependencyAssets", "LoadTxtBytes",
                             "LoadByResources", "LoadTextureByResources", "GCAll", "CleanTempObjectPool", "CleanGoPool",
                             "CleanDontDestroyObj", "CleanQueue"})}),
        Make("CLoaderCache",
             {All("new", {"New"}), All("static", {"GetInstance"}), All("method", {"IsCacheUITexture", "IsCacheAvatar"}),
              All("srw", {"MEMORY_LIMIT_SIZE_TEXTURE", "MEMORY_LIMIT_SIZE_AVATAR"})}),
        Make("CDefaultAssetManager",
             {All("static", {"getInstance"}),
              All("method", {"ParseJson", "GetFirstAssets", "CheckAsset", "CheckAssetElement", "ReplaceToDefault",
                             "ReplaceToDefaultElement", "LogAsset", "SaveHistoryAsset"}),
              All("rw", {"default_npc", "default_monster", "default_wing", "default_efx", "default_wav", "default_sce",
                         "default_ui_atlas", "default_tex", "default_body", "default_weapon"})}),
        Make("CDependenceManager",
             {All("static", {"getInstance"}), All("method", {"Init", "GetDependencies", "GetDependenciesByLua",
                                                             "OnComplete", "OnError", "OnProgress"})}),
        Make("CAssetLoaderManager", {All("static", {"getInstance"}), All("srw", {"m_instance"}),
                                     All("method", {"DownloadAssetsByLua", "DownloadAssets", "Pause"})}),
        Make("CBadWordChecker", {All("new", {"New"}), All("static", {"getInstance"}), All("srw", {"g_instance"}),
                                 All("method", {"InitWord", "replaceBadWord", "HasBadWord", "IndexOfFirstBadWord",
                                                "CheckStrType", "GetStrLen"}),
                                 All("none", {"isInited", "tf", "LoadWords"})}),
        Make("CTextMeshSetValue",
             {All("method", {"GetText", "SetText", "SetFontSize", "GetFont", "SetColorHex", "SetColor", "SaveFont",
                             "ClearReference", "GetWidth", "GetHeight"}),
              All("rw", {"text", "strFontName", "tms", "shadowOffset", "resetShadow", "renderQueue"})}),
        Make("CGetLabelWidth", {All("static", {"GetWidth"})}),
        Make("UI_FictionLabelSet",
             {All("method", {"checkWordsOutWrap", "clear"}),
              All("rw", {"textType", "addWordsNum", "allPages", "contentArr"}), All("none", {"strOut", "uiLabel"})}),
        Make("COnClick", {All("static", {"getInstance"}), All("srw", {"g_Instance"}),
                          All("method", {"SetActive", "Update"}), All("r", {"IsPress", "HasTarget", "IsClickUI"}),
                          All("none", {"m_data", "HasNextTarget", "m_isPressMove"})}),
        Make("CJoySystem",
             {All("static", {"getInstance"}), All("srw", {"g_instance"}),
              All("rw",
                  {"m_gJoy", "m_gJoyPoint", "m_gJoyTween", "deadZoom", "liveZoom", "feignZoom", "maxZoom", "IsActive"}),
              All("w", {"onInputComplete"}), All("r", {"IsPress", "HasTarget", "IsCanMove", "VectorMove"}),
              All("method", {"Update", "OnEnable"}), All("none", {"HasNextTarget", "Reset", "m_vecMove"})}),
        Make("CJoySystemTween",
             {All("static", {"getInstance"}), All("method", {"OpenTweenMode", "OpenLockMode", "OnJoyComplete"}),
              All("none", {"mIsActive", "HandlePress"})}),
        Make("UISkillButtonSystem",
             {All("w", {"EventCall_SkillBtn_Press", "EventCall_SkillBtn_PressRelease", "EventCall_SkillBtn_Click",
                        "EventCall_SkillBtn_Click_Double"}),
              All("rw", {"value", "start_angle", "distance", "int_angle", "goArrowDown", "goArrowUp"}),
              All("method", {"listActiveCount", "AddBtnEventsPress", "AddBtnEventsClick", "AddBtnEventsClickDouble"}),
              All("none", {"gList", "gBtn", "centerPos"})}),
        Make("UIWrapContent",
             {All("rw", {"itemSize", "cullContent", "minIndex", "maxIndex", "hideInactive", "wrapInCircle"}),
              All("w", {"onInitializeItem"}),
              All("method", {"ReStart",
                             "SortBasedOnScrollMovement",
                             "SortAlphabetically",
                             "ResetChildPositions",
                             "RefreshChildData",
                             "WrapContent",
                             "adjustWrapPos",
                             "getRealIndex",
                             "getIndexWithLocalPos",
                             "getIndexWithRealIndex",
                             "getRealShouldPos",
                             "getRealIndexShouldSpringPOS",
                             "WrapChildPosWithRealIndex",
                             "getMinSpringPos",
                             "getMaxSpringPos",
                             "couldSpringBack",
                             "couldSpringForward",
                             "RoundSpringLimit",
                             "isInBottom",
                             "FindDragScrollView",
                             "RegisterForDragScrollView",
                             "UnRegisterForDragScrollView"}),
              All("none", {"StartWrap", "OnMove", "UpdateItem", "CacheScrollView", "CacheChild", "MChildren"})}),
        Make("CLoopScrollView",
             {All("method", {"Init", "GotoIndex", "Clear", "SetEnDisable"}),
              All("rw", {"arrangeDirection", "itemPrefab", "maxCount", "scrollView", "itemParent", "poolParent",
                         "itemStartPos", "rowNum", "maxRowNum", "height", "width", "eventID"}),
              All("r", {"itemsList"}), All("w", {"OnItemInit", "OnItemRecycle"}),
              All("none", {"firstItem", "itemLoop"})}),
        Make("CDragRotate", {All("method", {"StopRotationTween"}), All("rw", {"speed", "limtInertiaSpeed"}),
                             All("none", {"tempSpeed", "onDrag"})}),
        Make("CTweenFlipCards",
             {All("method", {"OnPlayPositive", "OnPlayReverse"}), All("rw", {"duration", "positive", "reverse"}),
              All("none", {"mPositiveTween", "posEuler"})}),
        Make("CDManager", {All("method", {"SetSkill", "SetEndTime"}),
                           All("rw", {"sdrPro", "lblNum", "skillID", "cdTime", "endTime"}), All("none", {"leftTime"})}),
        Make("CAnimTimer", {All("method", {"Trigger", "Stop", "resume", "Pause", "IsRunning"}),
                            All("rw", {"time", "targetKey", "eventID"}), All("w", {"onEnd"}),
                            All("none", {"isTrigger", "curLeftTime"})}),
        Make("CBottomTips", {All("method", {"ShowTips"}), All("none", {"duration", "m_label"})}),
        Make("UIRedData", {All("method", {"AddID", "RemoveID", "Contains", "IsEmpty"}), All("none", {"ids"})}),
        Make("CHotfixManagerNew", {All("static", {"getInstance"}), All("method", {"BeginHotfix", "Pause", "QuitGame"}),
                                   All("srw", {"m_instance", "isCanHotfix"})}),
        Make("CSubPackageManager", {All("static", {"getInstance"}), All("srw", {"m_instance"}),
                                    All("method", {"BeginSubPackage", "Pause", "IsCanDownloadPackage"})}),
        Make("CLoginManager", {All("new", {"New"}), All("static", {"getInstance"}),
                               All("method", {"Destroy", "ShowAlertUI", "ShowAlertUIError", "ShowWinExitUI"}),
                               All("srw", {"ui_name"}), All("none", {"SetTransTxt", "m_instance"})}),
        Make("CLoadSlider", {All("new", {"New"}), All("static", {"Instance"}),
                             All("method", {"Exists", "CreateLoadSliderUI", "CloseLoadSliderUI", "ResetProgress",
                                            "UpdateProgress", "UpdateProgressReal", "SetTextureBg", "SetTextTips",
                                            "GetProgressComp", "SetLoopPlayTexture"})}),
        Make("UILoadProgress", {All("method", {"updateProgress", "updateProgressReal", "SetInterval", "ResetInterval"}),
                                All("srw", {"INTERVAL"}), All("rw", {"IsActive"}),
                                All("none", {"m_slider", "m_lblLoad", "m_nowProgress", "m_interval"})}),
        Make("UtilityZip", {All("static", {"Zip", "UnzipFile", "ZipByte", "UnzipByte"})}),
        Make("UtilityLZMA", {All("new", {"New"}), All("static", {"Compress", "Decompress"})}),
        Make("CAPathGrid", {All("static", {"getInstance"}), All("sr", {"g_Instance"}), All("srw", {"MAX_GRID_SIDE"}),
                            All("method", {"InitGrid", "getItem", "getNeibourhood", "GetNearbyGrid", "changeItemWall",
                                           "changeItemUID"}),
                            All("rw", {"LAYER_WALL", "UPDATE_RANGE"})}),
        Make("CAPathFindPath",
             {All("static", {"getInstance"}), All("sr", {"g_instance"}), All("method", {"FindingPath"})}),
        Make("CMovePath",
             {All("static", {"getInstance"}), All("sr", {"g_instance"}), All("method", {"isCanMovePoint"})}),
        Make("CSceneManager",
             {All("static", {"getInstance", "getFloorY", "getNavWays"}), All("sr", {"g_instance"}),
              All("method", {"InitGrid", "loadSceneAsync", "LoadCreateRoleSce", "preLoadRes", "preLoadEfxRes",
                             "PreLoadUIRes", "SkipICloud", "SetGCInterval", "SetWinResolution"}),
              All("r", {"IsLoading"}), All("none", {"onUpdate", "onSceInitialized", "grid", "sceName"})}),
        Make("CMovieManager", {All("static", {"getInstance"}), All("method", {"PlayMovie"})}),
        Make("CSoundsManager",
             {All("static", {"getInstance"}), All("srw", {"g_instance", "mLight"}),
              All("rw", {"soundOff", "isWeak", "bgVolume", "normalVolume"}), All("r", {"m_curBGMusic"}),
              All("method", {"playSound", "stopSound", "setSoundVolume", "getSound", "removeSound", "clear", "StopAll",
                             "RePlay", "SetSoundWeak", "ClearWavGameObject", "PlaySoundByResource"}),
              All("none", {"m_dicAudio", "PlayClip"})}),
        Make("CSoundPlayer",
             {All("rw", {"playerMode", "audioSource", "isPlayAwake", "m_isPlay", "m_volume", "m_isBgMusic"}),
              All("method", {"play", "stop"})}),
        Make("CButtonVoice", {All("rw", {"voiceName"})}),
        Make("CamCtrl", {All("static", {"getInstance"}), All("srw", {"g_instance"}),
                         All("method", {"SetDistance", "SetDistanceAvatar", "SetDistanceUpTarget", "SetVisibleRange",
                                        "SetFieldOfView"}),
                         All("rw", {"targetTransform", "m_distance", "m_rotationX", "shakeOrder", "IsFollow"}),
                         All("none", {"deltaPos", "offset", "m_viewRange"})}),
        Make("ShakeOrder", {All("new", {"New"}), All("method", {"reset"}),
                            All("rw", {"isShake", "shakeTimes", "shakeX", "shakeY", "shakeZ", "shakeXTimes",
                                       "shakeYTimes", "shakeZTimes", "shakeXLife", "shakeYLife", "shakeZLife",
                                       "directionX", "directionY", "directionZ", "delay"})}),
        Make("CamPathTween", {All("method", {"SetPath", "EndTween", "ResetMainCam"}),
                              All("rw", {"EndResetMainCam", "EndEvent"}), All("none", {"formatStr", "curPath"})}),
        Make("CFollowAvatar", {All("method", {"IsInView"}), All("static", {"Get"}),
                               All("rw", {"HIDE_DISTANCE", "LAYER_HIDE", "LAYER_HEAD", "LAYER_HEAD_HIDE", "uid",
                                          "offsetH", "offsetX", "offsetY", "offsetZ"}),
                               All("none", {"mAvatar", "m_posA", "isFirst"})}),
        Make("CShenBing",
             {All("method", {"setCameraInfo", "setName", "setMotionRun", "resetCamera", "EnterScene", "Change"}),
              All("rw", {"normalDistance", "normalRotationX", "moveTransform", "isShowName"}),
              All("none", {"moveSpeed", "posList"})}),
        Make("CSHenBingSingle", {All("method", {"Play", "Stop"}), All("rw", {"parentTransform"})}),
        Make("CTower", {All("method", {"Die", "Born", "SetTowerInfo"}),
                        All("rw", {"m_Huan", "m_ShuiJing", "m_Transform"}), All("none", {"isDie", "data"})}),
        Make("CLayerCtrl", {All("rw", {"layerShow", "layerHide", "once"}), All("none", {"mLastLayer"})}),
        Make(
            "CAvatarManager",
            {All("static", {"getInstance"}),
             All("method", {"SetMyself", "GetMyself", "SetMyPet", "GetMyPet", "AddMySummon", "RemoveMySummon",
                            "GetMySummons", "IsHaveCAvatar", "GetCAvatar", "CreateMyself", "CreateAvatar",
                            "CreateStaticAvatar", "ClearStaticAvatar", "MoveAvatar", "RemoveAvatar", "ClearMyself",
                            "ClearAvatars", "ClearAllAvatarsImmediate", "SetElementData"}),
             All("rw", {"m_dicAvatar"}),
             All("none", {"onUpdate", "LoadAvatar", "LoadFinish", "RegisterAvatar", "ClearEffect", "GetAvatarClone"})}),
        Make("CAvatarModel",
             {All("rw", {"isActive", "speedRoate", "initAssetName", "canRotate", "canClick", "targetKey", "eventID",
                         "efxRenderQueue"}),
              All("w", {"callback", "assetName", "aniName", "layerName", "UpdateElement"}),
              All("method", {"Play", "SetSize", "ResetSize", "getCavatar", "SetGuangHunRenderQueue",
                             "SetGameObjectLayer", "SetMaterialShader", "SetPlayerShader", "ClearModel"}),
              All("none", {"m_isDrag", "m_angleY", "m_avaModel", "m_assetName", "m_layerName", "m_action", "m_ecall",
                           "m_sizeScale"})}),
        Make("CAvatarData", {All("new", {"New"}), All("rw", {"uid", "isMyself", "assetName", "assetPath", "avaType",
                                                             "isUI", "posX", "posZ", "isInitCapsule"})}),
        Make("CAvatar",
             {All("rw", {"avatarElementUpdate", "mIsVisible", "avatar", "mLayer", "avatarCapsule", "moveMotion",
                         "animationMotion", "m_transform", "uid", "animation", "avatarUid", "avatarType",
                         "rightWeaponTransform"}),
              All("r", {"mLayerInt", "animator", "headTransform", "hookTransform", "leftTransform", "rightTransform",
                        "leftWeaponTransform"}),
              All("method", {"InitElementUpdate", "SetCapsuleController", "UpdataCapsuleController", "DetRigidbody",
                             "SetLayer", "initPoint", "unserialMarkPoint", "ClearWeaponTransform", "SetDie",
                             "IsVisible", "IsWingVisible", "ChangeColor", "ChangeBrightness", "GetBrightness"}),
              All("none", {"OnMouseDownHit", "InitCapsuleController", "isAwake", "m_bIsBuild"})}),
        Make("AvatarCapsule",
             {All("new", {"New"}), All("rw", {"capsuleType", "center", "radius", "height", "boundRadius"})}),
        Make("CAvatarElementData",
             {All("new", {"New"}), All("rw", {"avatarID", "part", "partAssetName", "partFolderName"}),
              All("method", {"SetData"})}),
        Make("CAvatarElementUpdate",
             {All("method", {"SetAvatar", "SetData", "GetMaterial"}), All("rw", {"uid"}), All("r", {"m_partDatas"}),
              All("w", {"callback"}), All("none", {"MergePart", "m_cacheAssetData", "m_smr"})}),
        Make("CAvatarBinder",
             {All("rw", {"materials", "shaders", "shadersGUID", "renderers"}), All("method", {"Awake"})}),
        Make("CAnimationMotion", {All("new", {"New"}),
                                  All("method", {"getClip", "getAnimation", "getAnimationByIndex", "getAnimationAll",
                                                 "play", "continueAnimation", "pauseAnimation", "stopAnimation"}),
                                  All("rw", {"uid"}), All("r", {"lstAniamtionCount", "CurrentAnimation"}),
                                  All("none", {"bulid", "onAwake", "setUid", "updateAnimation", "m_dicAnimation"})}),
        Make("CMoveMotion",
             {All("new", {"New"}),
              All("method", {"setMotionRun", "setMovePath", "Charge", "BePushed", "MoveComplete", "setPause", "setStay",
                             "setAngleDesireY", "reset", "dispose", "onAwake", "onUpdate"}),
              All("w", {"m_callBack"}),
              All("rw", {"callBackParam", "uid", "uType", "isIdle", "isWalk", "isTurnto", "pause", "pausePoint",
                         "avatar", "animationMotion", "IsMoveStop", "moveSpeed"}),
              All("r", {"moveTarget", "endPoint", "movePath"}),
              All("none", {"m_PathList", "m_characterController", "CheckComplete", "m_step"})}),
        Make("CPlayerStep",
             {All("static", {"getInstance"}), All("sr", {"g_instance", "NEAR_RANGE"}),
              All("method", {"SetAvatar", "GetAvatar", "sendMove", "APathMove", "ClearPath", "WaitPath"}),
              All("rw", {"isCallLua", "endPos"}),
              All("none", {"onUpdate", "sendPath", "movePath", "targetPos", "data"})}),
        Make("InputMotion",
             {All("new", {"New"}), All("srw", {"deadZoom", "pos_screenTouch", "touchDeltaZoom"}),
              All("static", {"TouchInputDown", "DeviceInputDown", "DeviceInputUp", "TouchInput", "TouchDeltaUpDown",
                             "TouchDeltaLeftRight", "DeviceDeltaPosition", "GetMovDelta", "DeviceInputDoubleDown",
                             "TouchInputDoubleDown"}),
              All("sr", {"DevicePosition", "TouchPosition0", "DeviceInputPosition", "TouchDownPosition",
                         "MoveDelta_touch", "DeviceGetAxisVertical", "DeviceGetAxisHorizontal", "DeviceKeyInputUp",
                         "DeviceKeyInputDown", "DeviceKeyInputLeft", "DeviceKeyInputRight"}),
              All("none", {"time_buffer", "ifClicked", "click_time", "ResetState"})}),
        Make("UnitAnimation",
             {All("new", {"New"}),
              All("rw", {"name", "CM_DIRECT", "CM_CROSSFABE", "crossMode", "m_fLength", "m_fTimePlay", "wrapMode",
                         "isCrossMode", "m_FadeFactor", "loopTime", "m_uid", "m_lstClipEvent", "m_rate", "CrossMode"}),
              All("r", {"animationRatio", "IsPlaying", "IsOver"}),
              All("method", {"setClipLength", "setLoopTime", "getClipEvent", "addClipEvent", "removeClipEvent",
                             "ClearClipEvent", "clearClipEvent", "update", "reset"}),
              All("none", {"m_strNames", "m_bIsOver", "m_loopTime"})}),
        Make("CClipEvent",
             {All("new", {"New"}), All("rw", {"m_strName", "m_strEventID", "m_fRateTrigger", "m_bIsTriggered"}),
              All("r", {"m_strParamSet"}), All("method", {"CallEvent", "reset"})}),
        Make("CHeadAnchor", {All("value", {"BottomLeft", "Left", "TopLeft", "Top", "TopRight", "Right", "BottomRight",
                                           "Bottom", "Center"})}),
        Make("EfxOrder", {All("new", {"New"}),
                          All("rw", {"Euler", "buf_delay", "delay", "duration", "isForce", "isSkill", "key", "layer",
                                     "moveParam", "name", "param", "parent", "particlesScale", "pos", "scale"}),
                          All("w", {"callback"}), All("method", {"reset"})}),
        Make("EffectMoveData", {All("new", {"New"}),
                                All("rw", {"delay", "direction", "endPos", "isLookAt", "maxHeight", "minHeight", "path",
                                           "posType", "random", "rate", "speed", "startPos", "targetUid"}),
                                All("method", {"reset"})}),
        Make("FXController",
             {All("rw", {"IsLoop", "PlayOnActive", "Speed", "dontRecycle", "duration", "efxOrder", "isAsynTexture",
                         "isCache", "isDetachParentObject", "isSkill", "layer", "m_transform", "remove_parent"}),
              All("r", {"IsPlay", "childrenEfxSet", "fxTransform", "key"}),
              All("method", {"PlayAnim", "Recycle", "SetRenderQAfterHovik", "SetSortOrder", "init", "play", "playByFn",
                             "playEffect", "rePlay", "resetEffect", "scaleParticlesEffect", "stop"})}),
        Make("CEfxManager", {All("static", {"getInstance"}), All("srw", {"g_instance"}),
                             All("rw", {"curShowCount", "efxOff", "unUseOrderList"}),
                             All("method", {"AddToFastDic", "DeletePool", "Recycle", "RemoveFromFastDic",
                                            "clearAllEfxBuff", "createAndPlay", "freeEfxBuffer", "getEffect",
                                            "getEfxByKey", "getEfxByNameAndPos", "getGoEfxByFastDic", "nrintLog"})}),
        Make("CEfxOnUISet",
             {All("rw", {"IsSharedMat", "IsUIEffect", "assetName", "canClick", "eventID", "exfScale", "finshEventID",
                         "isByWidgetRefresh", "isLoading", "layerName", "renderQueue", "targetKey", "widget"}),
              All("w", {"onLoadFinish", "onLoadFinishThis"}), All("r", {"efxObj"}),
              All("method", {"ForceScaleEfx", "LoadResourceAsset", "SetEfx", "SetRenderQueue", "SetSortOrder",
                             "clearEfx", "setEfxActive"})}),
        Make("CBattleManager",
             {All("static", {"getInstance"}), All("srw", {"g_instance"}),
              All("method", {"SetDamageList", "IsReadyFollowBlood", "loadFollowBlood", "setOffsetValue",
                             "initAnimationCurve", "initPauseList", "onFollowBlood", "ClearFollowBlood"}),
              All("none", {"UpdateDamage", "UpdateBlood", "InitComponent"})}),
        Make("CFollowBlood",
             {All("method", {"LoadFont", "InitCurve", "InitPause", "Add", "ClearList"}),
              All("rw", {"gameCamera", "uiCamera", "mFollowClone", "followContainer", "maxCount", "curveOffsetList",
                         "curveAlphaList", "curveScaleList", "curveOffsetEndList", "curveAlphaEndList",
                         "curveScaleEndList", "pauseList", "panelDepth"}),
              All("none", {"mFontDic", "mUsingList", "mWaitList", "mUnused", "mFontContainer", "Create", "Delete"})}),
        Make("CFollowBlood.AddParam",
             {All("new", {"New"}),
              All("rw", {"uid", "isSelf", "type", "offsetXmin", "offsetXmax", "offsetYmin", "offsetYmax", "startOffset",
                         "startTransform", "fontName", "fontSize", "text", "delay", "depth", "panelDepth"})}),
        Make("CFollowBlood.Curve", {All("new", {"New"}), All("rw", {"name", "ac"})}),
        Make("CFollowBlood.CurveEnd", {All("new", {"New"}), All("rw", {"end"})}),
        Make("CFollowBlood.Pause", {All("new", {"New"}), All("rw", {"name", "times"})}),
        Make("CHeadRect", {All("method", {"GetAnchorPoint"}), All("r", {"Width", "Height"})}),
        Make("CMeshFilter", {All("method", {"Awake", "Start", "CreateMeshFilter"}), All("rw", {"mf", "material"})}),
        Make("CMeshFilterUVOffset",
             {All("method", {"SetUV"}), All("rw", {"arg", "begin", "end", "meshSizeX", "meshSizeZ", "meshSegment",
                                                   "meshRenderer", "meshFilter"})}),
        Make("CMeshRenderAnimation", {All("method", {"SetAtlasName", "GetAtlas", "SetSpritePrefix", "StartPlay",
                                                     "StopPlay", "RebuildSpriteList", "SetUV", "SaveAtlasName",
                                                     "ClearReference", "ClearMesh", "SetPixelSize"}),
                                      All("sr", {"PIXELS_RATE_TO_MORVEK"}),
                                      All("rw", {"meshRenderer", "meshFilter", "playing", "meshSizeX", "meshSizeZ",
                                                 "meshSegment", "meshEulerAngles", "atlas", "spritePrefix",
                                                 "renderQueue", "fps", "loop", "pixelSizeX", "pixelSizeZ"})}),
        Make("CMeshRenderSlider", {All("sr", {"PIXELS_RATE_TO_MORVEK"}),
                                   All("rw", {"meshRenderer", "meshFilter", "meshSizeX", "meshSizeZ", "meshSegment",
                                              "meshEulerAngles", "width", "height", "value", "renderQueue"})}),
        Make("CMeshRenderSliderProcess", {All("rw", {"value", "strength", "headBlood", "backBlood"})}),
        Make("BloodSlider", {All("rw", {"value", "length", "strength", "headBlood", "backBlood"})}),
        Make("ParticleClip", {All("method", {"DoClip"}), All("none", {"_panel", "_uiroot", "minY", "maxY"})}),
        Make("CGray", {All("static", {"getInstance"}), All("srw", {"g_instance"}),
                       All("method", {"SetGray", "SetNormal", "SetEnabled"}),
                       All("rw", {"colorGray", "colorRes", "colorLableGray"})}),
        Make("CUniversalRP", {All("new", {"New"}), All("static", {"GetSetting", "Modify"})}),
        Make("IMGE_Bloom",
             {All("static", {"GetInstance"}), All("sr", {"Instance"}), All("method", {"SetFXActive"}),
              All("rw", {"IsActice", "intensity", "colorMix", "colorMixBlend", "agonyTint", "bloomShader", "apply"}),
              All("none", {"OnDamage", "_instance"})}),
        Make("ZebSDKInterface",
             {All("sr", {"Instance"}),
              All("method", {"GetChannelID", "Init", "Login", "Logout", "CreateRole", "UpdatePlayerInfo", "UpdateLevel",
                             "Pay", "OpenWeb", "QuitApplication", "GetSDKPlatformType", "AddMethod"}),
              All("none", {"GetLocalChannelID", "New"})}),
        Make("ZebSDKInterfaceAndroid",
             {All("new", {"New"}),
              All("method", {"GetChannelID", "Init", "Login", "Logout", "CreateRole", "UpdatePlayerInfo", "UpdateLevel",
                             "Pay", "OpenWeb", "QuitApplication", "GetSDKPlatformType", "AddMethod"})}),
        Make("ZebSDKInterfaceIOS", {All("new", {"New"}), All("method", {"Login", "Pay"})}),
        Make("ZebSDKInterfaceWindows", {All("new", {"New"}), All("method", {"OpenWeb", "AddMethod"})}),
        Make("ZebSDKInterfaceDefault", {All("new", {"New"}), All("method", {"Init", "GetChannelID"})}),
        Make("ZebParams",
             {All("new", {"New"}), All("rw", {"productId", "productName", "productDesc", "price", "ratio", "getNum",
                                              "coinNum", "serverId", "serverName", "roleId", "roleName", "roleLevel",
                                              "vip", "guild", "balance", "orderID", "orderType", "extension"})}),
        Make("ZebExtraGameData",
             {All("new", {"New"}), All("rw", {"roleID", "roleName", "roleLevel", "moneyNum", "vip", "guild", "serverID",
                                              "serverName", "serverSTime", "roleCTime", "power"})}),
        Make("ZebWebParams", {All("new", {"New"}), All("rw", {"url", "caption", "width", "height"})}),
        Make("PhoneInfo", {All("sr", {"Instance"}), All("static", {"GenDeviceID"}),
                           All("method", {"GetDeviceID", "GetModel", "GetNetworkCode", "GetNetworkType", "GetWifiLevel",
                                          "GetResolution", "GetOS", "GetTotalMemory", "GetAvailMemory",
                                          "GetProvidersName", "GetAddressIP", "GetUuid"}),
                           All("none", {"New"})}),
        Make("PhoneInfoAndroid",
             {All("new", {"New"}), All("method", {"GetDeviceID", "GetModel", "GetNetworkCode", "GetNetworkType",
                                                  "GetWifiLevel", "GetResolution", "GetOS", "GetTotalMemory",
                                                  "GetAvailMemory", "GetProvidersName", "GetAddressIP", "GetUuid"})}),
        Make("PhoneInfoIOS", {All("new", {"New"}), All("method", {"GetModel", "GetUuid"})}),
        Make("PhoneInfoDefault", {All("new", {"New"}), All("method", {"GetDeviceID", "GetWifiLevel"})}),
        Make("PhoneInfoWindows", {All("new", {"New"}), All("method", {"GetDeviceID", "GetResolution"})}),
        Make("NotificationManager",
             {All("sr", {"Instance"}),
              All("method", {"Register", "Unregister", "ClearAll", "UpdateWhenLoginComplete", "Dispose"}),
              All("none", {"New", "m_notification"})}),
        Make("WindowsRatio", {All("srw", {"InterceptShutdown", "IsWantsToQuit"}),
                              All("none", {"isWantsToQuit", "OnQuitApplication", "OnExitSure"})}),
        Make("CVoiceManager", {All("new", {"New"}), All("static", {"getInstance"}),
                               All("method", {"Init", "Login", "Logout", "RecordStart", "RecordStop", "RecordStartPlay",
                                              "RecordStopPlay", "SpeechSet", "SpeechStart"}),
                               All("none", {"s_instance"})}),
        Make("CPressRecVoice", {All("rw", {"pressEventID", "clickEventID", "gestureEventID", "pressTime", "maxTime"}),
                                All("r", {"m_bPress", "currentTime", "isSend", "curGestureType", "curLimitTime",
                                          "firstTouchPos", "curTouchPos"}),
                                All("none", {"New", "Reset"})}),
        Make("CVoiceSignAnim", {All("value", {"LEVEL_MAX", "LEVEL_MIN", "INTERVAL_MAX", "INTERVAL_MIN"}),
                                All("r", {"mLevel", "mInterval"}), All("none", {"New", "m_random"})}),
        Make("GameProfiler",
             {All("srw", {"Instance"}), All("value", {"UNIT_MEM"}),
              All("static", {"GetPlayerCount", "GetBattery", "GetWifi", "size2string"}), All("method", {"CheckPing"}),
              All("rw", {"LOG_FILE_PATH", "FPS_LIMIT_FIRST", "FPS_LIMIT_FIRST_TIME", "FPS_LIMIT_SECOND",
                         "FPS_LIMIT_SECOND_TIME", "eventFirst", "eventSecond", "isStartListener", "isEnergyCons",
                         "isOpenRecord", "isOpenGUI", "fontSizeFps", "fontSizeLog", "pingTime", "LOG_LIST_MAX"}),
              All("r", {"FPS", "FPS_F2", "FPS_INT", "LogDropped"}), All("none", {"New", "mLogList", "mFps"})}),
        Make("PCChannalAPI",
             {All("static", {"GetInstance"}),
              All("method",
                  {"Init", "StartUp", "Login", "LoginOut", "Pay", "BuyGood", "OpenVip", "OpenWeb", "CreateRole",
                   "UpdatePlayerInfo", "UpdateLevel", "QuitApplication", "ReportingData", "ReportingDataRunner",
                   "XoReplaceBadWord", "CPSReportingLevel", "CPSReportingDot", "ReconnectMsgHandler"}),
              All("none", {"New", "HttpPost", "HttpGet", "EncodeString", "DecodeString", "StringMD5", "GetLocalIP",
                           "msghander", "settings", "instance"})}),
        Make("GameRuxChannelAPI",
             {All("static", {"GetInstance"}),
              All("method", {"Init", "StartUp", "Login", "LoginOut", "Pay", "SetSeverAlias", "CreateRole",
                             "UpdatePlayerInfo", "UpdateLevel", "QuitApplication", "IsClientLogin", "ReportingRoleInfo",
                             "ReqServerInfo", "ReportingLog"}),
              All("none", {"New", "HttpPost", "EncodeString", "msgHandler", "token", "settings"})}),
        Make(
            "GameRuxEngineChannelAPI",
            {All("static", {"GetInstance", "GetProcessWnd", "EnumWindows", "GetParent", "GetWindowThreadProcessId",
                            "SetLastError"}),
             All("method", {"StartUp", "IsClientLogin", "Login", "Pay", "CreateRole", "UpdatePlayerInfo",
                            "ReportingData", "QuitApplication", "ReplaceBadWord"}),
             All("rw", {"uid"}), All("r", {"pay_key"}),
             All("none", {"New", "HttpPost", "m_pNativeObject", "settings", "ShowWindow", "SetParent", "MoveWindow"})}),
        Make("DateTime", {All("r", {"Year", "Month", "Day", "Hour", "Minute", "Second", "Millisecond", "Ticks"}),
                          All("method", {"AddSeconds"})}),
    };
    // Returned by reference to the one static table, so no call copies it and a pointer to a row
    // taken from one call is still good after the next.
    return rows;
}

// Turns the description of a member into the form word that the table uses, so that a row can be
// compared as plain text. A null pointer stands for a member that the class does not offer. For
// properties the word is put together from three flags; for the other kinds the kind decides, and
// a method also looks at isStatic.
std::string FormOf(const ExportMember* m) {
    // Must come before the switch, which reads through the pointer. It is also what makes a "none"
    // entry pass: the lookup finds nothing, and the missing member gets the same word as the table
    // has.
    if (!m) return "none";
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // here when a new kind is added. Such a kind then also needs a form word of its own in the
    // table.
    switch (m->kind) {
        // The other flags of a constructor are not looked at: it is "new" whether or not it is
        // marked static.
        case Kind::Constructor:
            return "new";
        case Kind::Method:
            // The split matters to scripts: a static method is called with a dot on the class, as
            // in DB.Log(text), and an instance method with a colon on an object, as in
            // b:ReadInt().
            return m->isStatic ? "static" : "method";
        case Kind::Value:
            // A named value is kept apart from a read-only static property, though both are read
            // as Class.Name. A member that changes from one to the other, such as UNIT_MEM of
            // GameProfiler, gives "sr" in place of "value" and fails its row.
            return "value";
        // The braces keep the local string inside this case. Without them, a case label added
        // further down would jump past the initialisation of f, which C++ does not allow.
        case Kind::Property: {
            // The letters are added in a fixed order, s then r then w, and the table must spell
            // them the same way. Static with both flags gives "srw", static and only readable
            // gives "sr", an instance property that can only be written gives "w". A property with
            // neither flag ends as "s" or as empty text, and neither of those is a form in the
            // table.
            std::string f = m->isStatic ? "s" : "";
            if (m->readable) f += "r";
            if (m->writable) f += "w";
            return f;
        }
    }
    // Reached only when kind holds a value without a case above. No row uses "?", so the
    // comparison fails and prints it, and the function does not run off its end without returning
    // a value, which would be undefined behaviour.
    return "?";
}

// Gives each test its own Lua server with the complete export list registered. GoogleTest makes a
// new fixture object for each test, so what one test does to the Lua state, such as leaving
// globals behind, does not reach the next.
class ExportFormsTest : public support::SystemHarness {
protected:
    void SetUp() override {
        // GoogleTest calls only the SetUp of the most derived class, so the harness has to be
        // started by hand, and first, before the server is made on top of it.
        EngineHarness::SetUp();
        // Set before the server exists, so that it already holds while the whole export list is
        // being registered.
        log.SetQuiet(true);
        // Made here and not as a plain member, so that the harness is set up before the server's
        // constructor runs.
        server = std::make_unique<script::LuaServer>(false);
        // Init only starts the registration. It goes on in steps inside Tick, so the loop below
        // has to run until IsRegistering turns false; a test that began earlier could find classes
        // missing from the state.
        server->Init(BindCustom::GetBindList(), nullptr, nullptr);
        while (server->IsRegistering()) server->Tick(0);
    }
    // Takes things down in the reverse order of SetUp: the server first, then the harness that was
    // there before it.
    void TearDown() override {
        // Without this line the server would be destroyed with the fixture object, and GoogleTest
        // does that only after TearDown has returned, when the harness has already been taken
        // down. After it, pointers from server->State() are no longer valid.
        server.reset();
        // Has to be called by hand, as in SetUp, because this override replaces the inherited one.
        // It stays last, so that nothing of the test is left when the harness goes.
        EngineHarness::TearDown();
    }
    // The only owner of the server and, through it, of the Lua state that the tests use. A pointer
    // allows both ends of its life to be chosen: made after the harness has started and destroyed
    // before the harness ends. It is empty until SetUp has run.
    std::unique_ptr<script::LuaServer> server;
};

// Brings three sources together by class name: the export list, the table of rows, and what
// Describe reads out of the live Lua state. The loop goes through the list and asks for a row and
// a description of each class that is not the toolkit's; the count at the end covers the other
// direction, a row without a class.
TEST_F(ExportFormsTest, EveryExportedClassOffersItsMembersInTheirForm) {
    // Taken once and used both for the description and for the loop, so the two cannot disagree
    // about which classes there are.
    const script::BindList list = BindCustom::GetBindList();
    // Describes the classes as they are registered in the fixture's state, so a wrong binding
    // shows even when the list itself is right. The vector must outlive byName, which points into
    // it; it is const, so its elements do not move.
    const std::vector<ExportClass> classes = ExportReference::Describe(server->State(), list);
    std::map<std::string, const ExportClass*> byName;
    // Keyed by name because the descriptions, the rows and the list are matched by name and not by
    // position. The map stores addresses of the vector's elements, which is why the loop variable
    // must be a reference: the address of a copy would be dead after each round.
    for (const ExportClass& c : classes) byName[c.name] = &c;
    std::map<std::string, const Row*> rows;
    // The pointers lead into the static table and stay good for the whole run. The size of this
    // map is used at the end, so it must hold one key for each class in the table and nothing
    // else.
    for (const Row& r : Rows()) rows[r.cls] = &r;

    // The toolkit's own classes keep the toolkit's forms; the program's classes
    // (and the members the program adds) are the ones with a row.
    std::set<std::string> toolkit;
    // The set holds std::string, so count compares the text of the names. The entries carry C
    // strings, and comparing those as pointers could tell two equal names apart when they come
    // from different lists.
    for (const script::BindEntry& e : BindCustom::GetToolkitBindList()) toolkit.insert(e.name);
    // Counts the classes of the list that must have a row, for the comparison after the loop. It
    // is a size_t so that it has the same type as rows.size().
    size_t own = 0;
    for (const script::BindEntry& e : list) {
        // A toolkit class is neither counted nor looked up. A row written for one would therefore
        // make the table larger than the count and fail the last check, so toolkit classes must
        // stay out of the table.
        if (toolkit.count(e.name)) continue;
        // Counts entries of the list, while the map of rows counts different names. If the list
        // carried one name twice, this would count 2 against a single row, and the sizes would
        // differ at the end.
        ++own;
        // An ASSERT, because the lines below use operator[] on the map. For a missing name that
        // would insert a null pointer, which would then be read through, and the new key would
        // also change rows.size() for the last check.
        ASSERT_TRUE(rows.count(e.name)) << "no row for the exported class " << e.name;
        // The name is in the list, but Describe returned no class for it from the Lua state. Like
        // the row check, this has to stop the test before the pointer in the map is used.
        ASSERT_TRUE(byName.count(e.name)) << e.name << " is not reachable";
        // operator[] gives a real pointer here, since the check above has shown that the key
        // exists.
        const ExportClass& c = *byName[e.name];
        // Walks the row and not the class, so it is the row that decides what is checked. A member
        // that is bound but not named in the row is passed over, which lets the program add
        // members of its own; to pin its form, name it in the row.
        for (const auto& [member, form] : rows[e.name]->members) {
            // An EXPECT, so one run reports every mismatch and not just the first. FormOf returns
            // a std::string, so the comparison with the table's C string is by text. If the
            // property once of CLayerCtrl lost its setter, for example, this would show "r"
            // against "rw" and name CLayerCtrl.once.
            EXPECT_EQ(FormOf(c.Find(member)), form) << e.name << "." << member;
        }
    }
    // Each counted class was shown to have a row, so with different names in the list the table
    // can only be as large or larger. Equal sizes then mean that no row is left over. With 3
    // classes and 4 rows, for example, the fourth names something that is not exported, through a
    // typing error or because the class was removed.
    EXPECT_EQ(rows.size(), own) << "a row names a class the list does not export";
}

// What the table checks is what a script sees: the forms drive real calls.
TEST_F(ExportFormsTest, FormsMatchWhatScriptsCanCall) {
    // Borrowed from the server, which closes it in TearDown; the test must not close it.
    lua_State* L = server->State();
    // rawget looks only in the class table itself and skips metatables, so the first check needs
    // Log to be stored there and the second needs QuitGame not to be. The fourth uses a normal
    // lookup, so nothing behind a metatable may answer either. In the third, Reset must go back to
    // the start without dropping the data, or the 7 could not be read again. Center is the ninth
    // name in its row, which is 8 when counted from 0. The results join into one boolean, so a
    // failure does not tell which check it was.
    const char* code = R"(
        local ok = {}
        ok[1] = type(rawget(DB, "Log")) == "function"                -- static: on the class table
        ok[2] = rawget(CLuaManager, "QuitGame") == nil               -- instance only
        local b = CByteBuffer()
        b:WriteInt(7) b:Reset()
        ok[3] = b:ReadInt() == 7                                     -- instance, colon form
        ok[4] = DB.LOG_FILE_SIZE == nil                              -- not exported
        ok[5] = CHeadAnchor.Center == 8
        return ok[1] and ok[2] and ok[3] and ok[4] and ok[5]
    )";
    // luaL_dostring returns 0 when the chunk compiled and ran. Otherwise the error message is on
    // top of the stack, and it is added to the failure text; that part is evaluated only on
    // failure. The test has to stop here then, because the next line would take the message for
    // the result, and a string counts as true.
    ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    // lua_toboolean is false for nil and false and true for everything else. Each entry in the
    // script is the result of a comparison, so the value here is a real boolean.
    EXPECT_TRUE(lua_toboolean(L, -1));
    // luaL_dostring leaves all the values that the chunk returned on the stack. There is one here,
    // and removing it gives the server its stack back as it was.
    lua_pop(L, 1);
}

// The generated reference lists each class and member once, in a stable form.
TEST_F(ExportFormsTest, ReferenceNamesEveryClassAndMember) {
    // Generate is given only the export list and not the fixture's server, so this checks the
    // complete way from the list to the finished page.
    const std::string md = ExportReference::Generate(BindCustom::GetBindList());
    for (const Row& r : Rows()) {
        // The newline in front ties the match to the start of a line, so a class name in running
        // text or under a deeper heading does not count. The std::string is needed because two C
        // strings cannot be joined with +. Only classes with a row are looked for; the toolkit's
        // are not.
        EXPECT_NE(md.find("\n## " + std::string(r.cls)), std::string::npos) << r.cls;
    }
    // The expected text goes on past the closing backtick to the colon and space, so the entry
    // must have a description after its signature and not just the signature.
    EXPECT_NE(md.find("- method `QuitGame()`: "), std::string::npos);
    // Argument kinds, with the ones that may be left out in brackets.
    EXPECT_NE(md.find("- static method `DeleteDirectory(string[, boolean])`"), std::string::npos);
    // The same member has the form "srw" in the row of DB. The page must spell that out as a
    // static property with both kinds of access.
    EXPECT_NE(md.find("- static property `HTTP_COUNT_MAX` (read, write)"), std::string::npos);
    // Two constructors share one entry: the class name comes once, and " | " separates the
    // parameter lists. The empty first list is the call without arguments that the script in the
    // test above uses.
    EXPECT_NE(md.find("- constructor `CByteBuffer() | (bytes: string)`"), std::string::npos);
    // Generates the page a second time and wants the same bytes. Text that followed the order of a
    // walk through a Lua table, which Lua leaves open, or that held an address could differ
    // between two runs and would show up as a change in the reference where nothing had changed.
    EXPECT_EQ(md, ExportReference::Generate(BindCustom::GetBindList()));
}

// The words name members that exist, with one name per parameter, and every
// member of the classes they describe has them; the page shows them beside
// the kinds the binder reads.
TEST_F(ExportFormsTest, ReferenceWordsFitTheBindings) {
    // Called on the spot, so that its server is gone again before the checks start. Everything
    // below works from the returned descriptions alone, which therefore must not lean on the Lua
    // state they were read from. The lambda captures nothing, so the name server inside it is its
    // own variable and not the fixture's member.
    const std::vector<ExportClass> classes = [] {
        script::LuaServer server(false);
        // As in SetUp, the classes are complete only after the loop below has ticked the
        // registration to its end; a description taken earlier could lack members.
        server.Init(BindCustom::GetBindList(), nullptr, nullptr);
        while (server.IsRegistering()) server.Tick(0);
        // The return value is finished before the local server is destroyed, so Describe still
        // reads from an open state.
        return ExportReference::Describe(server.State(), BindCustom::GetBindList());
    }();
    std::map<std::string, const ExportClass*> byName;
    // Points into classes, which stays alive and unchanged to the end of the test.
    for (const ExportClass& c : classes) byName[c.name] = &c;
    // First direction: each entry of the words is held against the bindings, so words that were
    // left behind after a member was renamed or removed are found. The loop over the described
    // classes further down goes the other way.
    for (const ExportWord& w : ExportWords::All()) {
        // Adds the class and member to the message of any failure in this round, since most of the
        // checks below do not say which entry they were looking at. It ends with the round, so the
        // next entry gets its own.
        SCOPED_TRACE(std::string(w.cls) + "." + w.member);
        // Must stop the test, because operator[] in the next line would put a null pointer in the
        // map for an unknown class and then call Find through it.
        ASSERT_TRUE(byName.count(w.cls));
        const ExportMember* m = byName[w.cls]->Find(w.member);
        // Words exist for a member that the class does not offer. The test ends here because the
        // kind and the arities are read through m below.
        ASSERT_NE(m, nullptr);
        // The std::string makes this a comparison of text. With two C strings, EXPECT_NE would
        // compare addresses and could pass for an empty description.
        EXPECT_NE(std::string(w.text), "");
        // One piece of text with the parameter names separated by commas. A copy as std::string
        // gives the search and the counting below something to work on.
        const std::string params = w.params;
        // There is one name more than there are commas: "seconds, callback, args" has two commas
        // and so three names, and "key" has none and so one. Empty text also has no comma but
        // names nothing, so it needs its own case; without it, a method that takes no parameters
        // would count as having one.
        const size_t names = params.empty() ? 0 : 1 + std::count(params.begin(), params.end(), ',');
        // Properties and named values are not called, so their words must not name parameters. The
        // continue is needed because the check below is about calls: with no arities to go by, it
        // would ask for a colon in text that has to be empty.
        if (m->kind == ExportMember::Kind::Property || m->kind == ExportMember::Kind::Value) {
            EXPECT_EQ(names, 0u);
            continue;
        }
        // Starts at -1 so that a member without any arity can be told from one that takes no
        // arguments, for which the highest is 0.
        int most = -1;
        // Each pair is the smallest and the largest number of arguments of one way to call the
        // member. Only the largest counts, because one list of names serves all the ways. Log can
        // take a message, or a message and a channel, so the highest is 2 and the words must name
        // two parameters; the shorter call uses the first of them.
        for (const auto& [lo, hi] : m->arities) most = std::max(most, hi);
        // Without arities there is no number to compare with, so the words have to carry the kinds
        // themselves, in the form "name: kind", and a colon shows that they do. In the other
        // branch most is at least 0, so the cast to size_t cannot turn -1 into a huge number. The
        // EXPECT macros are built so that the else still belongs to this if, even without braces.
        if (most < 0)
            EXPECT_NE(params.find(':'), std::string::npos) << "a raw function's words give the kinds";
        else
            EXPECT_EQ(names, static_cast<size_t>(most));
    }
    // Second direction: a class that is listed as described must have words for each of its
    // members, properties and constructors included. A member newly bound to such a class fails
    // here until its words are written; classes outside the list may have words for some members
    // or for none.
    for (const std::string& cls : ExportWords::DescribedClasses()) {
        // Needed before the pointer is used in the loop below, and it names the class, since the
        // trace from the loop above no longer applies.
        ASSERT_TRUE(byName.count(cls)) << cls;
        for (const ExportMember& m : byName[cls]->members)
            EXPECT_NE(ExportWords::Find(cls, m.name), nullptr) << cls << "." << m.name << " has no words";
    }
    // Made from the descriptions already at hand, so the page and the checks above speak of the
    // same members. Generate in the test above starts from the export list instead.
    const std::string md = ExportReference::Markdown(classes);
    // Whole pieces of the page, each showing names and kinds put together. Before a colon stands
    // the name and after it the kind, so in "value: value" the two words mean different things.
    // After the arrow comes what the call returns, and "string?" stands for text or nil. The Log
    // entry shows one list of names spread over two ways to call: "message" appears in both and
    // "channel" only in the longer. The search covers the whole page and does not check under
    // which class a line stands.
    for (const char* line : {
             "- static method `RunAfterTime(seconds: number, callback: function, args: value) -> number`: ",
             "- method `GetLocalValue(key: string) -> string?`: The local value as text, or nil.",
             "- method `Save(key: string, value: value)`: ",
             "- static method `Log(message: string) | (message: string, channel: number)`: ",
             "- method `CopyBytes(target: CByteBuffer, count: number)`: ",
             "- method `LoadSync(assetName: string, isClone: boolean, isCache: boolean, isShow: boolean) -> Object`",
             "- constructor `CByteBuffer() | (bytes: string)`: ",
         })
        EXPECT_NE(md.find(line), std::string::npos) << line;
    // The described classes show no member whose parameters are unknown.
    for (const std::string& cls : ExportWords::DescribedClasses()) {
        // Here the heading has a newline on both sides, so only the exact name matches: "CAvatar"
        // does not stop at the heading of "CAvatarManager". That matters because the position
        // found decides which section is cut out below.
        const size_t at = md.find("\n## " + cls + "\n");
        // Has to stop the test, since substr throws std::out_of_range when it is given npos as its
        // start.
        ASSERT_NE(at, std::string::npos) << cls;
        // Cuts from this heading to the next. The search starts at at + 1, because from at it
        // would find the same heading again and give a length of 0. With headings at 100 and 450,
        // the section is 350 characters long. For the last class there is no next heading; npos -
        // at is then still more than what is left, and substr stops at the end of the text.
        const std::string section = md.substr(at, md.find("\n## ", at + 1) - at);
        // Looks only inside this section, because classes that are not in the described list may
        // still show "(...)" elsewhere on the page. On failure the complete section is printed, so
        // the entry that lacks its parameters can be read from the message.
        EXPECT_EQ(section.find("(...)"), std::string::npos) << section;
    }
}

}  // namespace
