#include "engine/Object.h"

namespace engine {

namespace {
std::atomic<int32_t> g_nextInstanceId{1};
}

Object::Object(std::string name) : m_name(std::move(name)), m_instanceId(g_nextInstanceId.fetch_add(1)) {}

Object::~Object() = default;

void Object::ReleaseRef() const noexcept {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void Object::MarkDestroyed() {
    if (m_destroyed) return;
    m_destroyed = true;
    OnObjectDestroyed();
}

}  // namespace engine
