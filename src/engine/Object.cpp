#include "engine/Object.h"

#include <map>
#include <mutex>

namespace engine {

namespace {
std::atomic<int32_t> g_nextInstanceId{1};

// Objects may be made and released off the main thread (a handle in a
// worker's message), so the registry is locked.
struct Registry {
    std::mutex mutex;
    std::map<int32_t, const Object*> live;
};
Registry& Live() {
    static Registry* r = new Registry;  // never destroyed: objects outlive static destructors
    return *r;
}
}  // namespace

Object::Object(std::string name) : m_name(std::move(name)), m_instanceId(g_nextInstanceId.fetch_add(1)) {
    Registry& r = Live();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.live.emplace(m_instanceId, this);
}

Object::~Object() {
    Registry& r = Live();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.live.erase(m_instanceId);
}

std::vector<Object::LiveObject> Object::LiveObjects() {
    Registry& r = Live();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<LiveObject> out;
    out.reserve(r.live.size());
    for (const auto& [id, o] : r.live) out.push_back({id, o->GetName(), o->RefCount(), o->IsDestroyed()});
    return out;
}

void Object::ReleaseRef() const noexcept {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void Object::MarkDestroyed() {
    if (m_destroyed) return;
    m_destroyed = true;
    OnObjectDestroyed();
}

}  // namespace engine
