#include "engine/Object.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/BlockPool.h"
#include "engine/Log.h"

namespace engine {

struct Object::LiveList {
    const Object* head = nullptr;
    const Object* tail = nullptr;
};

namespace {
// Ids are handed to each thread in blocks, so making an object touches no
// counter that other threads write. Ids stay unique and are never reused.
constexpr int32_t kIdBlock = 1024;
std::atomic<int32_t> g_nextIdBlock{1};
thread_local int32_t t_nextId = 0;
thread_local int32_t t_idBlockEnd = 0;

int32_t NextInstanceId() {
    if (t_nextId == t_idBlockEnd) {
        t_nextId = g_nextIdBlock.fetch_add(kIdBlock, std::memory_order_relaxed);
        t_idBlockEnd = t_nextId + kIdBlock;
    }
    return t_nextId++;
}

// Objects made on the main thread are its own (they are also dropped
// there), so their list needs no lock; a worker may make a plain object of
// its own (one it never shares), and those are listed apart under a lock.
struct Registry {
    Object::LiveList main;
    std::mutex mutex;
    Object::LiveList others;
};
Registry& Live() {
    static Registry* r = new Registry;  // never destroyed: objects outlive static destructors
    return *r;
}
}  // namespace

void Object::Link(LiveList& list) const {
    m_livePrev = list.tail;
    if (list.tail)
        list.tail->m_liveNext = this;
    else
        list.head = this;
    list.tail = this;
}

void Object::Unlink(LiveList& list) const {
    if (m_livePrev)
        m_livePrev->m_liveNext = m_liveNext;
    else
        list.head = m_liveNext;
    if (m_liveNext)
        m_liveNext->m_livePrev = m_livePrev;
    else
        list.tail = m_livePrev;
}

const std::string& Object::NoName() {
    static const std::string* none = new std::string;  // never destroyed: objects outlive static destructors
    return *none;
}

const Object::SharedName* Object::MakeName(std::string&& text) {
    if (text.empty()) return nullptr;
    return ::new (BlockPool::Allocate(sizeof(SharedName))) SharedName{1, std::move(text)};
}

void Object::DropName(const SharedName* name) noexcept {
    if (!name || --const_cast<SharedName*>(name)->refs != 0) return;
    auto* n = const_cast<SharedName*>(name);
    n->~SharedName();
    BlockPool::Free(n, sizeof(SharedName));
}

void Object::SetName(std::string name) {
    // The only holder may keep its copy and take the new text in place.
    if (m_name && m_name->refs == 1 && !name.empty()) {
        const_cast<SharedName*>(m_name)->text = std::move(name);
        return;
    }
    const SharedName* fresh = MakeName(std::move(name));
    DropName(m_name);
    m_name = fresh;
}

void Object::ShareNameOf(const Object& other) {
    if (m_name == other.m_name) return;
    if (other.m_name) ++const_cast<SharedName*>(other.m_name)->refs;
    DropName(m_name);
    m_name = other.m_name;
}

Object::Object(std::string name) : m_instanceId(NextInstanceId()), m_name(MakeName(std::move(name))) {
    Registry& r = Live();
    m_onMainList = Log::IsMainThread();
    if (m_onMainList) {
        Link(r.main);
        return;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    Link(r.others);
}

Object::~Object() {
    DropName(m_name);
    Registry& r = Live();
    if (m_onMainList) {
        Unlink(r.main);
        return;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    Unlink(r.others);
}

std::vector<Object::LiveObject> Object::LiveObjects() {
    Registry& r = Live();
    std::vector<LiveObject> out;
    for (const Object* o = r.main.head; o; o = o->m_liveNext)
        out.push_back({o->m_instanceId, o->GetName(), o->RefCount(), o->IsDestroyed()});
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const Object* o = r.others.head; o; o = o->m_liveNext)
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
