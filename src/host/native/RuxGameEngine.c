/* A stand-in for the second channel's engine library: accepts the game,
   hands out one engine object, gives the launch parameters in two calls and
   "shows" the pay window, recording every call. Parameters that do not fit
   the declared size are refused with -2, unless a test asks for an overrun,
   which writes past the size on purpose so the caller's guard bytes can be
   checked. */

#include "RuxStubRecord.h"

#define EXPORT __attribute__((visibility("default")))

static RuxStubRecord g_record;
static int g_engineObject;
static int g_init = 1;
static int g_haveEngine = 1;
static int g_overrun = 0;
static char g_params[4096] = "gkey=g1&uid=77&skey=S5&platform=wan&exts=pc|3";

static const char* Text(const char* s) { return s ? s : "(null)"; }
static int IsEngine(void* ge) { return ge == &g_engineObject; }

EXPORT int GameEngine_Init_f(const char* chGkey, int gType, unsigned long long hWndGameHwnd) {
    RuxStubRecord_Add(&g_record, "GameEngine_Init_f(%s,%d,%llu)", Text(chGkey), gType, hWndGameHwnd);
    return g_init;
}

EXPORT void* GameEngine_GetInterface_f(void) {
    RuxStubRecord_Add(&g_record, "GameEngine_GetInterface_f()");
    return g_haveEngine ? &g_engineObject : NULL;
}

EXPORT int IGetGameParam_f(void* ge, char* chParam, int iSize) {
    RuxStubRecord_Add(&g_record, "IGetGameParam_f(%s,%s,%d)", IsEngine(ge) ? "engine" : "other",
                      chParam ? "buffer" : "none", iSize);
    if (!IsEngine(ge)) return -1;
    const int need = (int)strlen(g_params) + 1;
    if (!chParam || iSize == 0) return need;
    if (g_overrun) {
        memcpy(chParam, g_params, (size_t)need);
        memset(chParam + need, 'X', 8);
        return need;
    }
    if (iSize < need) return -2;
    memcpy(chParam, g_params, (size_t)need);
    return need;
}

EXPORT int BShowMiniPayWnd_f(void* ge, const char* chUserID, const char* chSkey, const char* chAmount,
                             const char* chRid, const char* chPid, const char* strExtscp, const char* strPayKey) {
    RuxStubRecord_Add(&g_record, "BShowMiniPayWnd_f(%s,%s,%s,%s,%s,%s,%s,%s)", IsEngine(ge) ? "engine" : "other",
                      Text(chUserID), Text(chSkey), Text(chAmount), Text(chRid), Text(chPid), Text(strExtscp),
                      Text(strPayKey));
    return IsEngine(ge);
}

EXPORT int GameEngine_Release_f(void* ge) {
    RuxStubRecord_Add(&g_record, "GameEngine_Release_f(%s)", IsEngine(ge) ? "engine" : "other");
    return IsEngine(ge);
}

/* Test controls. */
EXPORT void RuxEngineStub_Reset(void) {
    RuxStubRecord_Clear(&g_record);
    g_init = g_haveEngine = 1;
    g_overrun = 0;
    snprintf(g_params, sizeof g_params, "%s", "gkey=g1&uid=77&skey=S5&platform=wan&exts=pc|3");
}
EXPORT void RuxEngineStub_SetInit(int init, int haveEngine) {
    g_init = init;
    g_haveEngine = haveEngine;
}
EXPORT void RuxEngineStub_SetParams(const char* params) { snprintf(g_params, sizeof g_params, "%s", Text(params)); }
EXPORT void RuxEngineStub_SetOverrun(int on) { g_overrun = on; }
EXPORT const char* RuxEngineStub_Calls(void) { return g_record.text; }
