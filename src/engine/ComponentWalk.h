#pragma once
// Engine-internal: walks an object's components as they were when the walk
// began, while the hooks it calls may add or remove components. It holds no
// handles: while the list is unchanged every entry is alive (the list holds
// it); once the list changed, an entry is visited only if it is still
// listed, as the very component it was (instance ids are never reused).
// Components added during the walk are not visited.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class ComponentWalk {
public:
    explicit ComponentWalk(const GameObject& go);
    ComponentWalk(const ComponentWalk&) = delete;
    ComponentWalk& operator=(const ComponentWalk&) = delete;

    // Whether the object's list is as the walk took it.
    bool IsCurrent() const { return m_go.m_componentsStamp == m_stamp; }
    // Takes the list again, as it is now: the same as a new walk.
    void Retake();

    size_t size() const { return m_size; }
    // The i-th component of the walk, or null when it left the object.
    Component* At(size_t i) const {
        const Entry& e = Entries()[i];
        return IsCurrent() ? e.component : Relisted(e);
    }

private:
    struct Entry {
        Component* component;
        int32_t id;
    };
    static constexpr size_t kInline = 8;

    // The entry's component if it is still listed, as itself.
    Component* Relisted(const Entry& e) const;
    const Entry* Entries() const { return m_size <= kInline ? m_inline : m_heap.data(); }

    const GameObject& m_go;
    uint32_t m_stamp;
    size_t m_size;
    Entry m_inline[kInline];
    std::vector<Entry> m_heap;
};

}  // namespace engine
