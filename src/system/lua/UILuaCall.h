#pragma once
// One queued script event: its id and argument. Delivered records are kept
// for reuse and hold their last id and argument until then.

#include "script/Value.h"

#include <string>

class UILuaCall {
public:
    std::string strEventID;
    script::Value oParams;
};
