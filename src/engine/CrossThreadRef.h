#pragma once
// A strong handle that may be copied and dropped on any thread: what a worker
// or another thread's callback holds. It keeps one ordinary reference, taken
// on the main thread when it is made; the last copy to go gives that
// reference back on the main thread (at the next frame when it goes
// elsewhere). Reading the object is for the main thread only.

#include <memory>
#include <utility>

#include "engine/Object.h"

namespace engine {

// Hands a reference to the main thread to be dropped there; drops it at once
// when called on the main thread.
void ReleaseOnMainThread(Ref<Object>&& ref) noexcept;

template <typename T>
class CrossThreadRef {
public:
    CrossThreadRef() = default;
    // On the main thread.
    explicit CrossThreadRef(Ref<T> ref) : m_anchor(std::make_shared<Anchor>(std::move(ref))) {}

    // Main thread only: null once the object is destroyed.
    T* get() const { return m_anchor ? m_anchor->ref.get() : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

private:
    struct Anchor {
        explicit Anchor(Ref<T> r) : ref(std::move(r)) {}
        Anchor(const Anchor&) = delete;
        Anchor& operator=(const Anchor&) = delete;
        ~Anchor() { ReleaseOnMainThread(Ref<Object>(std::move(ref))); }
        Ref<T> ref;
    };
    std::shared_ptr<const Anchor> m_anchor;
};

}  // namespace engine
