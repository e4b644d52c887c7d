/* A stand-in for the second channel's cloud library: rewrites the token in
   place and "shows" pay pages, recording every call. A token that does not
   fit the declared capacity (room for the terminating zero included) is
   refused with -2, unless a test asks for an overrun, which writes past the
   capacity on purpose so the caller's guard bytes can be checked. */

#include <ctype.h>

#include "RuxStubRecord.h"

#define EXPORT __attribute__((visibility("default")))

static RuxStubRecord g_record;
static char g_token[1024];
static int g_replace = 0;
static int g_overrun = 0;
static int g_result = 0;

EXPORT int GetTokenBuff(char* lpBuff, int nBufLen) {
    RuxStubRecord_Add(&g_record, "GetTokenBuff(%s,%d)", lpBuff ? lpBuff : "(null)", nBufLen);
    if (!lpBuff || nBufLen <= 0) return -1;
    if (!g_replace) {
        /* The default rewrite keeps the length: letters turned upper case. */
        for (int i = 0; i < nBufLen && lpBuff[i]; ++i) lpBuff[i] = (char)toupper((unsigned char)lpBuff[i]);
        return g_result;
    }
    const size_t need = strlen(g_token) + 1;
    if (g_overrun) {
        memcpy(lpBuff, g_token, need);
        memset(lpBuff + need, 'X', 8);
        return g_result;
    }
    if (need > (size_t)nBufLen) return -2;
    memcpy(lpBuff, g_token, need);
    return g_result;
}

EXPORT int GoPayUrl(const char* lpPayUrl) {
    RuxStubRecord_Add(&g_record, "GoPayUrl(%s)", lpPayUrl ? lpPayUrl : "(null)");
    return g_result;
}

/* Test controls. */
EXPORT void RuxCloudStub_Reset(void) {
    RuxStubRecord_Clear(&g_record);
    g_replace = g_overrun = g_result = 0;
}
EXPORT void RuxCloudStub_SetToken(const char* token) {
    snprintf(g_token, sizeof g_token, "%s", token ? token : "");
    g_replace = 1;
}
EXPORT void RuxCloudStub_SetOverrun(int on) { g_overrun = on; }
EXPORT void RuxCloudStub_SetResult(int result) { g_result = result; }
EXPORT const char* RuxCloudStub_Calls(void) { return g_record.text; }
