/*
 * Keeps the installed host in a plain global pointer, which Install swaps without taking
 * ownership.
 */
#include "toolkit/render/UIAssetHost.h"

namespace toolkit {

namespace {
UIAssetHost* g_host = nullptr;
}

UIAssetHost* UIAssetHost::Install(UIAssetHost* host) {
    UIAssetHost* was = g_host;
    g_host = host;
    return was;
}

UIAssetHost* UIAssetHost::Get() { return g_host; }

}  // namespace toolkit
