#include "engine/Object.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/BlockPool.h"

namespace engine {

namespace {
std::atomic<int32_t> g_nextInstanceId{1};

// A worker may make a plain object of its own (one it never shares), so the
// list is locked.
struct Registry {
    std::mutex mutex;
    const Object* head = nullptr;
    const Object* tail = nullptr;
};
Registry& Live() {
    static Registry* r = new Registry;  // never destroyed: objects outlive static destructors
    return *r;
}
}  // namespace

Object::Object(std::string name)
    : m_instanceId(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)), m_name(std::move(name)) {
    Registry& r = Live();
    std::lock_guard<std::mutex> lock(r.mutex);
    m_livePrev = r.tail;
    if (r.tail)
        r.tail->m_liveNext = this;  // links are the registry's, guarded by its lock
    else
        r.head = this;
    r.tail = this;
}

Object::~Object() {
    Registry& r = Live();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (m_livePrev)
        m_livePrev->m_liveNext = m_liveNext;
    else
        r.head = m_liveNext;
    if (m_liveNext)
        m_liveNext->m_livePrev = m_livePrev;
    else
        r.tail = m_livePrev;
}

std::vector<Object::LiveObject> Object::LiveObjects() {
    Registry& r = Live();
    std::vector<LiveObject> out;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const Object* o = r.head; o; o = o->m_liveNext)
            out.push_back({o->m_instanceId, o->GetName(), o->RefCount(), o->IsDestroyed()});
    }
    // Objects made on two threads at once may be linked out of id order.
    std::sort(out.begin(), out.end(),
              [](const LiveObject& a, const LiveObject& b) { return a.instanceId < b.instanceId; });
    return out;
}

void* Object::operator new(std::size_t size) { return BlockPool::Allocate(size); }
void Object::operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }

void Object::MarkDestroyed() {
    if (m_destroyed) return;
    m_destroyed = true;
    OnObjectDestroyed();
}

}  // namespace engine
