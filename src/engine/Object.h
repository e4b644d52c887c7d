#pragma once
// Base of every engine object: a name, an instance id, a destroyed flag and an
// intrusive reference count. Ref<T> is the strong handle. A destroyed object
// stays in memory while a handle holds it, but every handle to it compares
// equal to null, so "a destroyed object counts as missing" without anything
// dangling.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// What an object is, known without a dynamic type check: the destroy path
// asks this of every object it takes.
enum class ObjectKind : uint8_t { Plain, GameObject, Component, Transform };

class Object {
public:
    explicit Object(std::string name = {});
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Objects come and go by the hundred a frame: their memory is recycled
    // (engine/BlockPool.h). Over-aligned types take the plain path.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(p, size, align);
    }

    const std::string& GetName() const { return m_name ? m_name->text : NoName(); }
    virtual void SetName(std::string name);
    int32_t GetInstanceID() const { return m_instanceId; }
    bool IsDestroyed() const { return m_flags & kDestroyed; }
    // Assets (bundle contents, shipped resources) refuse DestroyImmediate
    // unless the caller allows destroying assets.
    bool IsAsset() const { return m_flags & kAsset; }
    ObjectKind GetKind() const { return static_cast<ObjectKind>(m_flags & kKindBits); }
    // A Component or the Transform (a Component too).
    bool IsComponent() const { return (m_flags & kKindBits) >= static_cast<uint8_t>(ObjectKind::Component); }

    // Reference counting; used by Ref<T>. Objects belong to the main thread,
    // so the count is a plain integer: copying or dropping a Ref on another
    // thread is a data race. A handle that must cross threads is a
    // CrossThreadRef (engine/CrossThreadRef.h), which touches the count on
    // the main thread only.
    void AddRef() const noexcept { ++m_refs; }
    void ReleaseRef() const noexcept {
        if (--m_refs == 0) delete this;
    }
    uint32_t RefCount() const noexcept { return m_refs; }

    // Every object still in memory (destroyed or not), oldest first: what a
    // test left alive, with how many handles still hold each. Main thread.
    struct LiveObject {
        int32_t instanceId;
        std::string name;
        uint32_t handles = 0;
        bool destroyed = false;
    };
    static std::vector<LiveObject> LiveObjects();
    struct LiveList;  // the list's ends (Object.cpp)

protected:
    friend class Engine;       // destroys any object (GameObject::Destroy)
    friend class AssetBundle;  // marks what it loads as assets
    friend class GameObject;   // its components share its name
    // The kinds ObjectKind names say what they are; an unnamed object (a
    // component: it takes its object's name) skips the name.
    Object(std::string name, ObjectKind kind);
    explicit Object(ObjectKind kind);
    // Marks the object destroyed; subclasses release what they hold in
    // OnObjectDestroyed. Called once.
    void MarkDestroyed() {
        if (m_flags & kDestroyed) return;
        m_flags |= kDestroyed;
        OnObjectDestroyed();
    }
    virtual void OnObjectDestroyed() {}
    void MarkAsAsset() { m_flags |= kAsset; }

public:
    // Engine-internal. A component carries its object's name: the two share
    // one copy, so naming a component costs no string copy. Shared only
    // between an object and its components, which live on one thread: a
    // plain count. A game object's first name lies in its own block
    // (GameObject::Create), which it then keeps until the last holder goes.
    struct SharedName {
        uint32_t refs;
        bool inObjectBlock;
        std::string text;
    };

protected:
    // Takes the name's first reference.
    Object(const SharedName* name, ObjectKind kind);

private:
    static const std::string& NoName();
    static const SharedName* MakeName(std::string&& text);
    static void DropName(const SharedName* name) noexcept {
        if (name && --const_cast<SharedName*>(name)->refs == 0) FreeName(name);
    }
    // The last holder went.
    static void FreeName(const SharedName* name) noexcept;
    void ShareNameOf(const Object& other) {
        if (m_name == other.m_name) return;
        if (other.m_name) ++const_cast<SharedName*>(other.m_name)->refs;
        DropName(m_name);
        m_name = other.m_name;
    }

    // With the vtable pointer, 29 bytes: a component's flags fill the rest
    // of the first 32, so that all a frame's pass reads of a small component
    // (the vtable, the live flag, the first fields of its own) lies within
    // 64 bytes, and small components pack densely.
    mutable uint32_t m_refs = 0;
    int32_t m_instanceId;
    const SharedName* m_name = nullptr;  // null: no name
    // Where the object sits in its thread's live list (LiveObjects).
    mutable uint32_t m_liveSlot = 0;
    // One byte, written whole by the constructor: a constructor that set
    // bits one by one would read back its own fresh stores (a stall on
    // every object made).
    static constexpr uint8_t kKindBits = 3;  // ObjectKind
    static constexpr uint8_t kDestroyed = 4;
    static constexpr uint8_t kAsset = 8;
    static constexpr uint8_t kOnMainList = 16;  // made on the main thread: listed without a lock
    uint8_t m_flags;
    void Link(LiveList& list) const;
    void Register();  // on the others' list
    void Unlink(LiveList& list) const;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->AddRef();
    }
    Ref(const Ref& o) : Ref(o.m_ptr) {}
    Ref(Ref&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.raw())) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    ~Ref() {
        if (m_ptr) m_ptr->ReleaseRef();
    }

    Ref& operator=(Ref o) noexcept {
        std::swap(m_ptr, o.m_ptr);
        return *this;
    }

    // Null once the object is destroyed.
    T* get() const { return (m_ptr && !m_ptr->IsDestroyed()) ? m_ptr : nullptr; }
    // The pointer even when destroyed (identity, bookkeeping); never for use.
    T* raw() const { return m_ptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(m_ptr, o.m_ptr); }

    template <typename U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    template <typename U>
    friend class Ref;
    T* m_ptr = nullptr;
};

template <typename T, typename... Args>
Ref<T> MakeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace engine
