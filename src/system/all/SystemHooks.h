#pragma once
// Fills, once at start (the client's main, or a test), every slot through
// which an earlier subsystem reaches a later one. Each subsystem keeps its
// own installer; this calls them all, one line each.

void InstallSystemHooks();
