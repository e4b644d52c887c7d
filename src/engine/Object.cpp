#include "engine/Object.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

// Slots of the objects in memory. A free slot holds the index of the next
// free one (odd: shifted up, low bit set), so taking or giving back a slot
// touches that slot alone and never another object. The memory is never
// returned: objects outlive static destructors, and the table stays as
// large as the most objects ever in memory at once.
struct Object::LiveList {
    static constexpr uint32_t kNoFree = UINT32_MAX;
    uintptr_t* slots = nullptr;
    uint32_t used = 0;  // slots ever handed out
    uint32_t capacity = 0;
    uint32_t freeHead = kNoFree;

    uint32_t Take(const Object* o) {
        uint32_t i = freeHead;
        if (i != kNoFree) {
            freeHead = static_cast<uint32_t>(slots[i] >> 1);
        } else {
            if (used == capacity) Grow();
            i = used++;
        }
        slots[i] = reinterpret_cast<uintptr_t>(o);
        return i;
    }
    void Give(uint32_t i) {
        slots[i] = (uintptr_t{freeHead} << 1) | 1;
        freeHead = i;
    }
    template <typename F>
    void ForEach(F&& f) const {
        for (uint32_t i = 0; i < used; ++i) {
            if (!(slots[i] & 1)) f(reinterpret_cast<const Object*>(slots[i]));
        }
    }
    void Grow() {
        const uint32_t grown = capacity ? capacity * 2 : 1024;
        auto* fresh = static_cast<uintptr_t*>(std::realloc(slots, grown * sizeof(uintptr_t)));
        if (!fresh) throw std::bad_alloc();
        slots = fresh;
        capacity = grown;
    }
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
// Both are constant-initialized and never destroyed (objects outlive static
// destructors): reaching them needs no call and no guard.
constinit Object::LiveList g_mainLive;
struct Others {
    std::mutex mutex;
    Object::LiveList list;
};
Others& OthersLive() {
    static Others* r = new Others;  // never destroyed: objects outlive static destructors
    return *r;
}
}  // namespace

void Object::Link(LiveList& list) const { m_liveSlot = list.Take(this); }

void Object::Unlink(LiveList& list) const { list.Give(m_liveSlot); }

const std::string& Object::NoName() {
    static const std::string* none = new std::string;  // never destroyed: objects outlive static destructors
    return *none;
}

const Object::SharedName* Object::MakeName(std::string&& text) {
    if (text.empty()) return nullptr;
    return ::new (BlockPool::Allocate(sizeof(SharedName))) SharedName{1, false, std::move(text)};
}

void Object::FreeName(const SharedName* name) noexcept {
    auto* n = const_cast<SharedName*>(name);
    const bool inBlock = n->inObjectBlock;
    n->~SharedName();
    if (inBlock)
        GameObject::ReleaseNameSlot(n);
    else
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

Object::Object(std::string name) : Object(std::move(name), ObjectKind::Plain) {}

Object::Object(std::string name, ObjectKind kind) : Object(MakeName(std::move(name)), kind) {}

Object::Object(const SharedName* name, ObjectKind kind)
    : m_instanceId(NextInstanceId()),
      m_name(name),
      m_flags(static_cast<uint8_t>(static_cast<uint8_t>(kind) | (Log::IsMainThread() ? kOnMainList : 0))) {
    try {
        if (m_flags & kOnMainList) [[likely]]
            Link(g_mainLive);
        else
            Register();
    } catch (...) {
        DropName(m_name);
        throw;
    }
}

Object::Object(ObjectKind kind) : Object(static_cast<const SharedName*>(nullptr), kind) {}

void Object::Register() {
    Others& r = OthersLive();
    std::lock_guard<std::mutex> lock(r.mutex);
    Link(r.list);
}

Object::~Object() {
    DropName(m_name);
    if (m_flags & kOnMainList) {
        Unlink(g_mainLive);
        return;
    }
    Others& r = OthersLive();
    std::lock_guard<std::mutex> lock(r.mutex);
    Unlink(r.list);
}

std::vector<Object::LiveObject> Object::LiveObjects() {
    std::vector<LiveObject> out;
    auto add = [&out](const Object* o) {
        out.push_back({o->m_instanceId, o->GetName(), o->RefCount(), o->IsDestroyed()});
    };
    g_mainLive.ForEach(add);
    {
        Others& r = OthersLive();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.list.ForEach(add);
    }
    // The lists keep no order: ids give the age.
    std::sort(out.begin(), out.end(),
              [](const LiveObject& a, const LiveObject& b) { return a.instanceId < b.instanceId; });
    return out;
}

void* Object::operator new(std::size_t size) { return BlockPool::Allocate(size); }
void Object::operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }

}  // namespace engine
