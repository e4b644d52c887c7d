#pragma once
// The export list entries of the helpers (core/util) and of the zip and
// LZMA wrappers, for the gathering list in src/system/all.

#include "script/BindList.h"

script::BindList UtilBindList();
