#pragma once
// The older name of the lenient setting-text conversions; they are
// UtilObject's, and new code calls UtilObject directly.

#include "system/core/util/UtilObject.h"

using Lenient = UtilObject;
