/*
 * Takes an object's component list as raw pointers with their instance ids, and checks a stale
 * entry against the live list before handing it back.
 */
#include "engine/ComponentWalk.h"

namespace engine {

ComponentWalk::ComponentWalk(const GameObject& go) : m_go(go) { Retake(); }

void ComponentWalk::Retake() {
    const GameObject& go = m_go;
    m_stamp = go.m_componentsStamp;
    m_size = go.m_components.size();
    Entry* out = m_inline;
    if (m_size > kInline) {
        m_heap.resize(m_size);
        out = m_heap.data();
    }
    for (size_t i = 0; i < m_size; ++i) {
        Component* c = go.m_components[i].raw();
        out[i] = {c, c ? c->GetInstanceID() : 0};
    }
}

Component* ComponentWalk::Relisted(const Entry& e) const {
    for (const Ref<Component>& c : m_go.m_components) {
        // Matched by address before it is read, since it may be freed.
        if (c.raw() == e.component) return e.component->GetInstanceID() == e.id ? e.component : nullptr;
    }
    return nullptr;
}

}  // namespace engine
