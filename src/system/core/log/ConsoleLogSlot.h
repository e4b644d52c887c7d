#pragma once
// The engine's one log-handler slot, taken by an on-screen console: the
// engine's own output stays, and every message reaches the console's handler
// on the main thread. The slot is called on the thread that logs, so a
// message of another thread is handed over and arrives at the next frame.

#include <string>

#include "engine/CrossThreadRef.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

class ConsoleLogSlot {
public:
    template <typename T>
    using Handle = void (T::*)(const std::string& logString, const std::string& stackTrace, engine::LogType type);

    template <typename T>
    static void Take(T* owner, Handle<T> handle) {
        // The slot runs on whichever thread logs, so it holds the console
        // through a handle that may be copied there.
        engine::CrossThreadRef<T> self{engine::Ref<T>(owner)};
        engine::Log::SetLogHandler(
            [self, handle](engine::LogType type, const std::string& message, const std::string& stack) {
                engine::Log::GetDefaultLogHandler()(type, message, stack);
                if (engine::Log::IsMainThread()) {
                    if (T* o = self.get()) (o->*handle)(message, stack, type);
                    return;
                }
                engine::Engine::Instance().PostToMainThread([self, handle, type, message, stack] {
                    if (T* o = self.get()) (o->*handle)(message, stack, type);
                });
            });
    }

    // The default writer back in the slot.
    static void Release() { engine::Log::SetLogHandler(nullptr); }
};
