#include "engine/Object.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/Log.h"

namespace engine {

struct Object::LiveList {
    std::vector<const Object*> objects;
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
    m_liveSlot = static_cast<uint32_t>(list.objects.size());
    list.objects.push_back(this);
}

void Object::Unlink(LiveList& list) const {
    // The last one takes this one's place.
    const Object* last = list.objects.back();
    list.objects[m_liveSlot] = last;
    last->m_liveSlot = m_liveSlot;
    list.objects.pop_back();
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

Object::Object(std::string name) : Object(std::move(name), ObjectKind::Plain) {}

Object::Object(std::string name, ObjectKind kind)
    : m_instanceId(NextInstanceId()),
      m_name(MakeName(std::move(name))),
      m_flags(static_cast<uint8_t>(static_cast<uint8_t>(kind) | (Log::IsMainThread() ? kOnMainList : 0))) {
    try {
        Register();
    } catch (...) {
        DropName(m_name);
        throw;
    }
}

Object::Object(ObjectKind kind)
    : m_instanceId(NextInstanceId()),
      m_flags(static_cast<uint8_t>(static_cast<uint8_t>(kind) | (Log::IsMainThread() ? kOnMainList : 0))) {
    Register();
}

void Object::Register() {
    Registry& r = Live();
    if (m_flags & kOnMainList) {
        Link(r.main);
        return;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    Link(r.others);
}

Object::~Object() {
    DropName(m_name);
    Registry& r = Live();
    if (m_flags & kOnMainList) {
        Unlink(r.main);
        return;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    Unlink(r.others);
}

std::vector<Object::LiveObject> Object::LiveObjects() {
    Registry& r = Live();
    std::vector<LiveObject> out;
    for (const Object* o : r.main.objects)
        out.push_back({o->m_instanceId, o->GetName(), o->RefCount(), o->IsDestroyed()});
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const Object* o : r.others.objects)
            out.push_back({o->m_instanceId, o->GetName(), o->RefCount(), o->IsDestroyed()});
    }
    // The lists keep no order: ids give the age.
    std::sort(out.begin(), out.end(),
              [](const LiveObject& a, const LiveObject& b) { return a.instanceId < b.instanceId; });
    return out;
}

void* Object::operator new(std::size_t size) { return BlockPool::Allocate(size); }
void Object::operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }

void Object::MarkDestroyed() {
    if (m_flags & kDestroyed) return;
    m_flags |= kDestroyed;
    OnObjectDestroyed();
}

}  // namespace engine
