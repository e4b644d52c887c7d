#pragma once
// The callback types through which the system reports completion, progress
// and results (each a chained Callback, see Callback.h). "Any object"
// parameters are script::Value; an engine object that may be missing is an
// engine::Ref (null for none).

#include "engine/Object.h"
#include "engine/RaycastHit.h"
#include "script/Value.h"
#include "system/core/callbacks/Callback.h"
#include "system/core/callbacks/HotfixError.h"

#include <cstdint>
#include <string>

using EVENT_VOID = Callback<>;
using EVENT_INT = Callback<int32_t>;
using EVENT_BOOL = Callback<bool>;
using EVENT_FLOAT = Callback<float>;
using EVENT_STRING = Callback<const std::string&>;
// e: any object (the caller's parameter, a running count, an avatar, an effect)
using EVENT_ELEMENT = Callback<const script::Value&>;
// k, e
using EVENT_ELEMENT_KEY = Callback<const std::string&, const script::Value&>;
// touchID (input index + 1), the ray hit
using EVENT_ELEMENT_HIT = Callback<int32_t, const engine::RaycastHit&>;
// touchID, the ray hit, an option text
using EVENT_ELEMENT_HIT_OPT = Callback<int32_t, const engine::RaycastHit&, const std::string&>;
// assetName, the loaded object (none when the load failed), the caller's parameter
using EVENT_ELEMENT_LOAD = Callback<const std::string&, engine::Ref<engine::Object>, const script::Value&>;
// progress 0..1, bytes per second (whole), bytes done, bytes total; (1, 0, 1, 1)
// when there is nothing to download
using EVENT_ELEMENT_HOTFIX_PROGRESS = Callback<float, float, int64_t, int64_t>;
using EVENT_ELEMENT_HOTFIX_ERROR = Callback<HotfixError>;
using EVENT_ELEMENT_ASSETS_PROGRESS = Callback<float, float, int64_t, int64_t>;
using EVENT_ELEMENT_ASSETS_ERROR = Callback<int32_t>;
// param: the object given when it was scheduled
using ScheduleCallback = Callback<const script::Value&>;
