#pragma once
// Engine-internal: calls a component hook so that an exception it throws is
// logged (Exception level) instead of escaping the frame.

#include <exception>

namespace engine {

class Component;

void ReportHookException(const Component& c, const char* hook, const char* what);

template <typename F>
void CallHook(const Component& c, const char* hook, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        ReportHookException(c, hook, e.what());
    } catch (...) {
        ReportHookException(c, hook, "unknown exception");
    }
}

}  // namespace engine
