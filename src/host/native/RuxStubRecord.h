/* The stub libraries' call record: one line per call, kept in memory and
   read back by tests through each library's own control entry. */
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#define RUX_STUB_RECORD_BYTES 16384

typedef struct {
    char text[RUX_STUB_RECORD_BYTES];
    size_t used;
} RuxStubRecord;

static void RuxStubRecord_Add(RuxStubRecord* r, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const size_t room = sizeof r->text - r->used;
    const int n = vsnprintf(r->text + r->used, room, fmt, ap);
    va_end(ap);
    if (n < 0 || (size_t)n + 1 >= room) return; /* a full record keeps what it has */
    r->used += (size_t)n;
    r->text[r->used++] = '\n';
    r->text[r->used] = '\0';
}

static void RuxStubRecord_Clear(RuxStubRecord* r) {
    r->used = 0;
    r->text[0] = '\0';
}
