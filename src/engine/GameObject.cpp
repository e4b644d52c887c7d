/*
 * Builds game objects, keeps their active state in step with their parents, and finds, copies and
 * destroys them. An object, its Transform and its first name share one pooled block. A change of
 * activity runs from the object through its components and then its children, and since hooks on
 * the way may alter the tree, the walks hold references and recheck their state. Copies are built
 * as templates, which stay inactive, and EnterScene then registers and wakes the whole tree. The
 * list that searches read, and the destroy queue, belong to Engine.
 */
#include "engine/GameObject.h"
#include "engine/LayerStamp.h"

#include "engine/BlockPool.h"
#include "engine/ComponentWalk.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RefSnapshot.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// One block per object: a count of its residents, the GameObject, its
// Transform, then its first name (components hold it too, so the block
// stays until the last of them goes). Each resident's delete gives its slot
// back; the last frees it.
struct BlockHeader {
    // Two for an object with an empty name, three when the name has its slot too.
    uint32_t residents;
};
// Rounds n up to a multiple of a: for n = 20 and a = 16, 35 / 16 * 16 gives 32.
constexpr size_t RoundUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
constexpr size_t kBlockAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// The offsets are compile-time constants, so a slot's own address is enough to find the start of
// its block and the count there.
constexpr size_t kObjectAt = RoundUp(sizeof(BlockHeader), kBlockAlign);
constexpr size_t kTransformAt = kObjectAt + RoundUp(sizeof(GameObject), kBlockAlign);
constexpr size_t kNameAt = kTransformAt + RoundUp(sizeof(Transform), kBlockAlign);
constexpr size_t kBlockSize = kNameAt + sizeof(Object::SharedName);
static_assert(alignof(GameObject) <= kBlockAlign && alignof(Transform) <= kBlockAlign &&
              alignof(Object::SharedName) <= kBlockAlign);

// The count is a plain integer, so slots of one block must not be released from two threads at
// once.
void ReleaseSlot(char* block) noexcept {
    auto* header = reinterpret_cast<BlockHeader*>(block);
    if (--header->residents == 0) BlockPool::Free(block, kBlockSize);
}
}  // namespace

GameObject* GameObject::Allocate(std::string&& name, bool isTemplate) {
    char* block = static_cast<char*>(BlockPool::Allocate(kBlockSize));
    auto* header = ::new (block) BlockHeader{1};
    Transform* t = nullptr;
    try {
        // Built before the object because the GameObject constructor attaches it.
        t = ::new (block + kTransformAt) Transform();
    } catch (...) {
        // No resident exists yet that could give its slot back, so the block is freed directly.
        BlockPool::Free(block, kBlockSize);
        throw;
    }
    ++header->residents;
    const SharedName* shared = nullptr;
    if (!name.empty()) {
        shared = ::new (block + kNameAt) SharedName{1, true, std::move(name)};
        ++header->residents;
    }
    // Only running out of memory can throw here; the block is then lost.
    return ::new (block + kObjectAt) GameObject(shared, isTemplate, t);
}

// The destructor has run by now, but the memory stays while a handle still holds the Transform or
// a component still shares the name.
void GameObject::operator delete(void* p) noexcept { ReleaseSlot(static_cast<char*>(p) - kObjectAt); }

// The pointer must be a Transform placed by Allocate; the subtraction would turn another address
// into a false block start.
void GameObject::ReleaseTransformSlot(void* transform) noexcept {
    ReleaseSlot(static_cast<char*>(transform) - kTransformAt);
}

void GameObject::ReleaseNameSlot(void* name) noexcept { ReleaseSlot(static_cast<char*>(name) - kNameAt); }

GameObject::GameObject(const SharedName* name, bool isTemplate, Transform* transform)
    : Object(name, ObjectKind::GameObject), m_template(isTemplate) {
    // Holds the Transform until m_components has its own reference. m_transform is a raw pointer
    // that relies on that entry.
    Ref<Transform> t(transform);
    AttachComponent(t.get(), &ComponentRegistry::TypeOf<Transform>());
    m_transform = t.get();
}

GameObject::~GameObject() {
    // Handles may outlive this object; leave nothing pointing back at it.
    if (m_transform) {
        for (auto& child : m_transform->m_children) {
            if (GameObject* c = child.raw()) {
                // A child that outlives its parent becomes a root instead of keeping a pointer to
                // freed memory.
                c->m_transform->m_parent = nullptr;
                c->m_transform->Invalidate();
            }
        }
        m_transform->m_children.clear();
        Transform::Changed();
    }
    for (auto& c : m_components) {
        if (Component* raw = c.raw()) raw->m_gameObject = nullptr;
    }
}

Ref<GameObject> GameObject::Create(std::string name) {
    Ref<GameObject> go(Allocate(std::move(name), false));
    Engine::Instance().RegisterObject(go.get());
    // A fresh root holds its Transform alone, whose lifecycle hooks are all
    // Component's and which never starts: waking it is setting its flags, with
    // no walk and no hook to guard against.
    static_assert((InheritedLifeHooks<Transform>() & (1u << uint32_t(LifeHook::Awake))) != 0 &&
                  (InheritedLifeHooks<Transform>() & (1u << uint32_t(LifeHook::OnEnable))) != 0);
    go->m_activeInHierarchy = true;
    go->m_transform->m_awoken = true;
    go->m_transform->SetLive(true);
    return go;
}

// Not registered with the engine, so Find and FindGameObjectsWithTag do not see a template until
// EnterScene registers it.
Ref<GameObject> GameObject::CreateTemplate(std::string name) {
    return Ref<GameObject>(Allocate(std::move(name), true));
}

void GameObject::SetName(std::string name) {
    // The object takes the new name first, because the components then share it from here.
    Object::SetName(std::move(name));
    for (auto& c : m_components) {
        if (Component* raw = c.raw()) raw->ShareNameOf(*this);
    }
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A game object's layer must be in the range [0...31], got " + std::to_string(layer));
        return;
    }
    if (m_layer != layer) BumpLayerStamp();
    m_layer = layer;
}

void GameObject::SetActive(bool active) {
    if (IsDestroyed() || m_activeSelf == active) return;
    // Under an inactive parent this stores the object's own wish and no hook runs; it takes effect
    // once the parent becomes active.
    m_activeSelf = active;
    UpdateActiveInHierarchy();
}

GameObject* GameObject::GetParentObject() const {
    return (m_transform && m_transform->m_parent) ? m_transform->m_parent->m_gameObject : nullptr;
}

void GameObject::UpdateActiveInHierarchy() {
    GameObject* parent = GetParentObject();
    bool parentActive = parent ? parent->m_activeInHierarchy : true;
    // Reads the parent's stored result rather than climbing to the root, so parents must be
    // settled before their children, as the recursion does.
    bool now = m_activeSelf && parentActive && !m_template && !m_destroying && !IsDestroyed();
    if (now == m_activeInHierarchy) return;
    // Hooks may add or remove components and children.
    ComponentWalk comps(*this);
    ApplyActiveInHierarchy(now, comps);
}

void GameObject::ApplyActiveInHierarchy(bool now, ComponentWalk& comps) {
    if (now == m_activeInHierarchy) return;
    // Stored before the hooks run, so a hook sees the new state and a nested call for the same
    // state returns at once.
    m_activeInHierarchy = now;
    // A hook may drop the last outside handle to this object while the loop still uses it.
    Ref<GameObject> keep(this);
    if (!comps.IsCurrent()) comps.Retake();
    for (size_t i = 0; i < comps.size(); ++i) {
        if (m_activeInHierarchy != now) return;  // a hook flipped us; that call finished the work
        Component* c = comps.At(i);
        if (c && !c->IsDestroyed() && c->m_gameObject == this) c->RefreshState();
    }
    if (m_activeInHierarchy != now || !m_transform) return;
    if (m_transform->m_children.empty()) return;
    // A copy, because hooks may move children while it is walked. The parent check below skips a
    // child that has left.
    RefSnapshot<GameObject> kids(m_transform->m_children);
    for (auto& k : kids) {
        if (m_activeInHierarchy != now) return;
        if (k.get() && k->GetParentObject() == this) k->UpdateActiveInHierarchy();
    }
}

void GameObject::AttachComponent(Component* c, const ComponentType* type) {
    if (IsDestroyed() || m_destroying) {
        Log::Error("AddComponent on a destroyed object '" + GetName() + "'");
        // The refused component is destroyed at once rather than left without an object.
        // AddComponent still returns its handle to it.
        Engine::Instance().DestroyNow(c);
        return;
    }
    c->m_gameObject = this;
    c->m_type = type;
    // Adds the type's bits to those the component already has, so neither set is lost.
    c->m_unusedHooks |= type->unusedHooks;
    c->m_quietHooks = static_cast<uint8_t>(type->quietHooks);
    c->ShareNameOf(*this);
    m_components.push_back(Ref<Component>(c));
    ++m_componentsStamp;
    // On an inactive object the component waits: the next activation reaches it through
    // RefreshState. This also keeps templates from waking while CloneTree fills them.
    if (!m_activeInHierarchy) return;
    constexpr uint32_t kWakeHooks = (1u << uint32_t(LifeHook::Awake)) | (1u << uint32_t(LifeHook::OnEnable));
    // Both bits must be set. A type with a quiet Awake but its own OnEnable fails the comparison
    // and takes the RefreshState path.
    if ((c->m_quietHooks & kWakeHooks) == kWakeHooks && !c->m_awoken && !c->m_live) {
        // Nothing of its own runs as it wakes: waking it is setting its flags
        // (as RefreshState would, with no hook to guard against).
        c->m_awoken = true;
        // A disabled component counts as awoken but does not go live or queue for Start.
        if (!c->m_enabled) return;
        c->SetLive(true);
        if (c->m_frameHooks && !c->m_started && !c->m_startQueued) Engine::Instance().QueueStart(c);
        return;
    }
    c->RefreshState();
}

void GameObject::DetachComponent(Component* c) {
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        if (it->raw() == c) {
            // Erasing may release the last reference, so the component must not be touched
            // afterwards unless the caller holds one.
            m_components.erase(it);
            ++m_componentsStamp;
            return;
        }
    }
}

Ref<Component> GameObject::AddComponent(std::string_view typeName) {
    const ComponentType* t = ComponentRegistry::Find(typeName);
    // Compares the type, not the text, so another name registered for Transform would be refused
    // as well.
    if (t && t->type == std::type_index(typeid(Transform))) {
        Log::Error("AddComponent: every object already has its Transform");
        return nullptr;
    }
    if (!t || !t->create) {
        Log::Error("AddComponent: unknown component type '" + std::string(typeName) + "'");
        return nullptr;
    }
    Ref<Component> c(t->create());
    AttachComponent(c.get(), t);
    return c;
}

// Returns how many components accepted the message. Activity is not checked, so an inactive object
// still receives it.
int GameObject::SendMessage(std::string_view name, const MessageArg& arg) {
    // A receiver may add or remove components.
    Ref<GameObject> keep(this);
    ComponentWalk components(*this);
    int handled = 0;
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components.At(i);
        if (c && !c->IsDestroyed() && c->GetGameObject() == this && c->ReceiveMessage(name, arg)) ++handled;
    }
    return handled;
}

int GameObject::BroadcastMessage(std::string_view name, const MessageArg& arg) {
    // The receivers are gathered before the first message goes out, so one that moves objects
    // around cannot change who is reached. An inactive object is skipped along with everything
    // below it.
    std::vector<Ref<GameObject>> targets;
    VisitHierarchy(false, [&](GameObject& go) {
        targets.emplace_back(&go);
        return true;
    });
    int handled = 0;
    for (const Ref<GameObject>& go : targets) {
        if (go) handled += go->SendMessage(name, arg);
    }
    return handled;
}

// False means fn asked to stop, and it ends the walk at every level. A skipped object returns true
// so that its siblings are still visited.
bool GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(GameObject&)>& fn) const {
    if (IsDestroyed()) return true;
    // Templates are never active in the hierarchy; their own flags decide.
    bool active = m_template ? m_activeSelf : m_activeInHierarchy;
    if (!includeInactive && !active) return true;
    if (!fn(const_cast<GameObject&>(*this))) return false;
    if (!m_transform) return true;
    std::vector<Ref<GameObject>> kids = m_transform->m_children;
    for (auto& k : kids) {
        if (k.get() && !k->VisitHierarchy(includeInactive, fn)) return false;
    }
    return true;
}

// Takes three forms: "Door" matches any active object, "/Door" a root, and "House/Door" an active
// House from which Transform::Find follows the rest. The first match in the engine's list wins.
Ref<GameObject> GameObject::Find(std::string_view name) {
    Engine& e = Engine::Instance();
    size_t slash = name.find('/');
    if (slash == std::string_view::npos) {
        for (size_t i = 0; i < e.m_objects.size(); ++i) {
            GameObject* go = e.m_objects[i].get();
            if (go && go->m_activeInHierarchy && go->GetName() == name) return Ref<GameObject>(go);
        }
        return nullptr;
    }
    bool rootOnly = slash == 0;
    if (rootOnly) {
        name.remove_prefix(1);
        slash = name.find('/');
        if (slash == std::string_view::npos) {
            for (size_t i = 0; i < e.m_objects.size(); ++i) {
                GameObject* go = e.m_objects[i].get();
                if (go && go->m_activeInHierarchy && !go->GetParentObject() && go->GetName() == name)
                    return Ref<GameObject>(go);
            }
            return nullptr;
        }
    }
    // For "/House/Door/Knob" the leading slash is already gone, so first is "House" and rest is
    // "Door/Knob". A House without that path does not end the search; the next one is tried.
    std::string_view first = name.substr(0, slash), rest = name.substr(slash + 1);
    for (size_t i = 0; i < e.m_objects.size(); ++i) {
        GameObject* go = e.m_objects[i].get();
        if (!go || !go->m_activeInHierarchy || go->GetName() != first) continue;
        if (rootOnly && go->GetParentObject()) continue;
        Transform* t = go->m_transform->Find(rest);
        if (t && t->GetGameObject() && t->GetGameObject()->m_activeInHierarchy)
            return Ref<GameObject>(t->GetGameObject());
    }
    return nullptr;
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<Ref<GameObject>> out;
    Engine& e = Engine::Instance();
    for (size_t i = 0; i < e.m_objects.size(); ++i) {
        GameObject* go = e.m_objects[i].get();
        if (go && go->m_activeInHierarchy && go->m_tag == tag) out.emplace_back(go);
    }
    return out;
}

// Queues the object for the frame's destroy step, so it remains usable for the rest of the current
// pass; DestroyImmediate acts before it returns.
void GameObject::Destroy(Object* obj, float delay) {
    if (!obj || obj->IsDestroyed()) return;
    Engine::Instance().QueueDestroy(obj, delay);
}

void GameObject::DestroyImmediate(Object* obj, bool allowDestroyingAssets) {
    if (!obj || obj->IsDestroyed()) return;
    if (obj->IsAsset() && !allowDestroyingAssets) {
        Log::Error("Destroying assets is not permitted to avoid data loss ('" + obj->GetName() +
                   "'); pass allowDestroyingAssets to destroy it");
        return;
    }
    Engine::Instance().DestroyNow(obj);
}

void GameObject::DontDestroyOnLoad(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    GameObject* go = nullptr;
    if (obj->GetKind() == ObjectKind::GameObject)
        go = static_cast<GameObject*>(obj);
    else if (obj->IsComponent())
        go = static_cast<Component*>(obj)->GetGameObject();
    if (!go) return;
    if (go->GetParentObject())
        Log::Warning("DontDestroyOnLoad only works for root objects; '" + go->GetName() + "' has a parent");
    // Set on a child too, after the warning, though the engine's scene cleanup goes by the flags
    // of roots.
    go->m_dontDestroyOnLoad = true;
}

Ref<GameObject> GameObject::CloneTree(ReferenceMap& map) const {
    Ref<GameObject> copy(Allocate(std::string(GetName()), true));
    // Records original and copy so that Instantiate can redirect references once the whole tree
    // exists.
    map.copies[this] = copy.get();
    map.copies[m_transform] = copy->m_transform;
    copy->m_layer = m_layer;
    copy->m_tag = m_tag;
    copy->m_activeSelf = m_activeSelf;
    copy->m_transform->CopyFrom(*m_transform);
    for (const auto& ref : m_components) {
        Component* c = ref.get();
        // The copy was born with its own Transform, filled above, so a second one must not be
        // attached.
        if (!c || c == m_transform) continue;
        const ComponentType* t = c->m_type;
        if (!t || !t->create) {
            Log::Error("Instantiate: component '" + (t && !t->name.empty() ? t->name : std::string("unnamed")) +
                       "' on '" + GetName() + "' cannot be copied (no default constructor); skipped");
            continue;
        }
        Ref<Component> n(t->create());
        copy->AttachComponent(n.get(), t);
        t->CopyFields(*n, *c);
        n->CopyFrom(*c);
        map.copies[c] = n.get();
    }
    for (const auto& child : m_transform->m_children) {
        if (!child.get()) continue;
        Ref<GameObject> cc = child->CloneTree(map);
        // Linked directly, with no activity update, since the tree is still a template.
        cc->m_transform->m_parent = copy->m_transform;
        cc->m_transform->Invalidate();
        copy->m_transform->m_children.push_back(cc);
    }
    return copy;
}

// Registers parents before their children, so a search by name meets a parent first.
void GameObject::ClearTemplateFlags() {
    m_template = false;
    Engine::Instance().RegisterObject(this);
    for (auto& k : m_transform->m_children) {
        if (k.get()) k->ClearTemplateFlags();
    }
}

void GameObject::SetActiveFlagsTree() {
    GameObject* parent = GetParentObject();
    bool parentActive = parent ? parent->m_activeInHierarchy : true;
    // Sets the flag without running hooks. Each parent is done before its children, which read its
    // result.
    m_activeInHierarchy = m_activeSelf && parentActive && !m_template && !m_destroying && !IsDestroyed();
    for (auto& k : m_transform->m_children) {
        if (k.get()) k->SetActiveFlagsTree();
    }
}

void GameObject::WakeTree() {
    if (IsDestroyed() || !m_activeInHierarchy) return;
    Ref<GameObject> keep(this);
    ComponentWalk comps(*this);
    for (size_t i = 0; i < comps.size(); ++i) {
        // A hook may have deactivated the object, and then neither its remaining components nor
        // its children are to be woken here.
        if (!m_activeInHierarchy) return;
        Component* c = comps.At(i);
        if (c && !c->IsDestroyed() && c->m_gameObject == this) c->RefreshState();
    }
    std::vector<Ref<GameObject>> kids = m_transform->m_children;
    for (auto& k : kids) {
        if (k.get() && k->GetParentObject() == this) k->WakeTree();
    }
}

void GameObject::EnterScene() {
    // An object already in the scene stops here, so it is not registered twice.
    if (!m_template) return;
    // Three full passes rather than one: when the first Awake runs, the whole tree is registered
    // and flagged active, so a hook on the root can already find a child by name.
    ClearTemplateFlags();
    SetActiveFlagsTree();
    WakeTree();
}

Ref<GameObject> GameObject::Instantiate(GameObject* original, Transform* parent) {
    if (!original || original->IsDestroyed()) {
        Log::Error("Instantiate: the object to copy is null or destroyed");
        return nullptr;
    }
    if (parent && (parent->IsDestroyed() || !parent->GetGameObject() || parent->GetGameObject()->m_destroying)) {
        Log::Error("Instantiate: the parent is destroyed");
        return nullptr;
    }
    ReferenceMap map;
    Ref<GameObject> copy = original->CloneTree(map);
    // A second pass, because a field may refer to an object cloned after its owner. Without it
    // such references would still lead to the originals.
    for (const auto& [from, to] : map.copies) {
        if (!from->IsComponent()) continue;
        auto* c = static_cast<Component*>(to);
        if (c->m_type) c->m_type->RemapFields(*c, map);
        c->RemapReferences(map);
    }
    // Renames the root alone: "Door" becomes "Door(Clone)" and its children keep their names.
    copy->SetName(original->GetName() + "(Clone)");
    Transform* t = copy->m_transform;
    if (!parent) {
        // A root copy stands where the original stands in the world.
        t->m_localPosition = original->m_transform->GetPosition();
        t->m_localRotation = original->m_transform->GetRotation();
        t->Invalidate();
        copy->EnterScene();
        return copy;
    }
    // Linked before EnterScene, so the activity flags take the parent's state into account. The
    // copied local placement is kept and now counts from the new parent.
    t->m_parent = parent;
    t->Invalidate();
    parent->m_children.push_back(copy);
    // Under a template parent the copy stays a template.
    if (!parent->GetGameObject()->m_template) copy->EnterScene();
    return copy;
}

}  // namespace engine
