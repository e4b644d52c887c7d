#pragma once
// Base of a plain class with one instance, created on first use under a
// class-wide lock (any thread may ask). The instance lives to the end of the
// process.
//
//   class Catalogue : public Singleton<Catalogue> {
//       friend class Singleton<Catalogue>;
//       Catalogue() = default;
//       void Init() override { ... }   // runs once, before anyone sees the instance
//   };
//   Catalogue::Instance()->...

#include <atomic>
#include <mutex>

template <typename T>
class Singleton {
public:
    static T* Instance() {
        T* p = m_Instance.load(std::memory_order_acquire);
        if (p) return p;
        std::lock_guard<std::mutex> lock(m_Lock);
        p = m_Instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new T();
            // Init is virtual: called once construction is complete, so the
            // derived override is the one that runs.
            static_cast<Singleton*>(p)->Init();
            m_Instance.store(p, std::memory_order_release);
        }
        return p;
    }
    static bool Exists() { return m_Instance.load(std::memory_order_acquire) != nullptr; }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;
    virtual void Init() = 0;

private:
    static inline std::atomic<T*> m_Instance{nullptr};
    static inline std::mutex m_Lock;
};
