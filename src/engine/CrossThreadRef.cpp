#include "engine/CrossThreadRef.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

void ReleaseOnMainThread(Ref<Object>&& ref) noexcept {
    if (!ref.raw()) return;
    Ref<Object> held(std::move(ref));
    if (Log::IsMainThread()) return;  // dropped here
    // Moved, never copied, into the post: the count is touched only when the
    // main thread runs (or discards) it.
    Engine::Instance().PostToMainThread([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace engine
