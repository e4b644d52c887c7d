#pragma once
// One asynchronous bundle load, recycled through the loader's free list.

#include <string>

#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"

namespace CLoader {

// Com: any asset; Sce: a scene bundle (the bundle itself is the result and
// is not pooled); UI: queued at the front.
enum class LoadType { Com = 0, Sce = 1, UI = 2 };

struct LoaderInfo {
    std::string name;  // without extension
    std::string path;  // address for the web request
    script::Value param;
    LoadType loadType = LoadType::Com;
    EVENT_ELEMENT_LOAD eCall;
    bool isClone = false;
    bool isDontDestroy = false;

    void Release() {
        name.clear();
        path.clear();
        param = script::Value();
        loadType = LoadType::Com;
        eCall.Clear();
        isClone = false;
        isDontDestroy = false;
    }
};

}  // namespace CLoader
