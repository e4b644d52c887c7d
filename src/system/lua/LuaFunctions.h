#pragma once
// Every Lua function the system calls by name, and the ids of the events it
// queues for HandleEvent, in one place. Callers use these constants rather
// than writing the names again.

namespace LuaFunctions {

// The entry function of the main script.
inline constexpr const char* main = "main";
// Receives queued events: (event id, argument).
inline constexpr const char* HandleEvent = "HandleEvent";
// Receives connection codes 100, 101, 102 with a CDataPackage.
inline constexpr const char* HandleSocketData = "HandleSocketData";

// World view
inline constexpr const char* ava_base_LoadAvatarFinished = "ava_base.LoadAvatarFinished";  // (avatar, load parameter)
inline constexpr const char* ava_move_ClickMap = "ava_move.ClickMap";                      // ({point=, pointClick=})
inline constexpr const char* ava_move_UpdateMove = "ava_move.UpdateMove";                  // ()
inline constexpr const char* ava_move_send = "ava_move.send";                              // ({pos=})
inline constexpr const char* ava_select_SetCurrOpIsTab = "ava_select.SetCurrOpIsTab";      // (true)
inline constexpr const char* ava_select_AvatarTab = "ava_select.AvatarTab";                // (TEventData)
inline constexpr const char* war_main_Rebirth = "war_main.Rebirth";                        // ()
inline constexpr const char* battle_aoi_Damage = "battle_aoi.Damage";                      // (damage report)

// UI and input
inline constexpr const char* lgc_joy_input_UpdateJoyMove = "lgc_joy_input.UpdateJoyMove";  // (Vector3)
inline constexpr const char* lgc_joy_input_UnPress = "lgc_joy_input.UnPress";              // ()
inline constexpr const char* biz_open_sys_OpenClick = "biz_open_sys.OpenClick";            // (widget path) -> boolean

// Platform SDK and channels
inline constexpr const char* voice_mgr_OnLoginSucc = "voice_mgr.OnLoginSucc";                            // (0)
inline constexpr const char* sdk_callback_OnLoginSuc = "sdk_callback.OnLoginSuc";                        // (login JSON)
inline constexpr const char* sdk_callback_OnUseZebParams = "sdk_callback.OnUseZebParams";                // ()
inline constexpr const char* sdk_callback_OnBatteryChanged = "sdk_callback.OnBatteryChanged";            // (level)
inline constexpr const char* sdk_callback_OnMobileSignalChanged = "sdk_callback.OnMobileSignalChanged";  // (level)
inline constexpr const char* sdk_callback_OnWifiSignalChanged = "sdk_callback.OnWifiSignalChanged";      // (level)
inline constexpr const char* sdk_callback_OnBackPressed = "sdk_callback.OnBackPressed";                  // ()
inline constexpr const char* sdk_callback_OnLogout = "sdk_callback.OnLogout";                            // ()
inline constexpr const char* sdk_callback_OnPaySuc = "sdk_callback.OnPaySuc";                            // (pay JSON)
inline constexpr const char* sdk_action_XoReplaceBadWordBack = "sdk_action.XoReplaceBadWordBack";        // (table)
inline constexpr const char* sdk_action_GRuxReplaceBadWordBack = "sdk_action.GRuxReplaceBadWordBack";    // (table)

// Value queries (callFunctionByName)
inline constexpr const char* ava_myself_GetUid = "ava_myself.GetUid";                                  // -> text
inline constexpr const char* ava_myself_GetName = "ava_myself.GetName";                                // -> text
inline constexpr const char* ava_myself_GetGuildName = "ava_myself.GetGuildName";                      // -> text
inline constexpr const char* ava_myself_GetZSLevelAndLevel = "ava_myself.GetZSLevelAndLevel";          // -> integer
inline constexpr const char* ava_myself_GetVIP = "ava_myself.GetVIP";                                  // -> integer
inline constexpr const char* biz_money_getMoney = "biz_money.getMoney";                                // (1) -> integer
inline constexpr const char* biz_createRole_mgr_GetSerId = "biz_createRole_mgr.GetSerId";              // -> integer
inline constexpr const char* biz_createRole_mgr_GetSerNickName = "biz_createRole_mgr.GetSerNickName";  // -> text
inline constexpr const char* globalValue_GetServerTime = "globalValue.GetServerTime";  // -> text of an integer

// PC key functions
inline constexpr const char* ANY_KEY_UP = "ANY_KEY_UP";
inline constexpr const char* ANY_KEY_DOWN = "ANY_KEY_DOWN";

}  // namespace LuaFunctions

// Ids of events queued for HandleEvent by the system itself (other ids come
// from the widgets' and components' fields).
namespace LuaEvents {

inline constexpr const char* AVATAR_SELECT = "AVATAR_SELECT";            // (avatar id)
inline constexpr const char* ANY_KEY_DOWN = "ANY_KEY_DOWN";              // (key code)
inline constexpr const char* ANY_KEY_UP = "ANY_KEY_UP";                  // (key code)
inline constexpr const char* FIGHT_SHOW_EFFECT = "FIGHT_SHOW_EFFECT";    // animation clip event
inline constexpr const char* CAM_PATH_TWEEN_END = "CAM_PATH_TWEEN_END";  // camera path end
// The answer of a text request that failed.
inline constexpr const char* NOT_FOUND_404 = "NOT_FOUND_404";
inline constexpr const char* TEXT_LINK_EVENT = "TEXT_LINK_EVENT";
inline constexpr const char* TEXT_LINK_POS_EVENT = "TEXT_LINK_POS_EVENT";

}  // namespace LuaEvents
