#pragma once
// A record with one callback of each type, for scripts that want to hold
// callbacks in one object. Scripts create it and set its fields; nothing in
// the system reads them.

#include "system/core/callbacks/CallbackTypes.h"

class CEventDelegate {
public:
    EVENT_VOID v1;
    EVENT_INT v2;
    EVENT_BOOL v3;
    EVENT_FLOAT v4;
    EVENT_STRING v5;
    EVENT_ELEMENT v6;
    EVENT_ELEMENT_KEY v7;
    EVENT_ELEMENT_HIT v8;
    EVENT_ELEMENT_HIT_OPT v8_1;
    EVENT_ELEMENT_LOAD v9;
    EVENT_ELEMENT_HOTFIX_PROGRESS v10;
    EVENT_ELEMENT_HOTFIX_ERROR v11;
    EVENT_ELEMENT_ASSETS_PROGRESS v12;
    EVENT_ELEMENT_ASSETS_ERROR v13;
};
