#pragma once
// The engine kernel: objects, the frame and the application run.
//
// One frame (Frame(dt)), in this order:
//   1 clocks (Time), input, log messages from other threads
//   2 fixed steps (FixedStep) for the elapsed fixed time
//   3 Start for components enabled since the last frame
//   4 Update, in execution order
//   5 main-thread posts, pollers (AddPoller), then task waits
//   6 LateFrame
//   7 cameras in depth order (OnCameraRendered on their objects), then OnImmediateGui
//   8 tasks waiting for the end of the frame
//   9 deferred destroys (OnDisable, OnDestroy, release), then pending scene loads

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/TaskScheduler.h"

namespace engine {

class Camera;
class ImageEffect;

enum class FramePhase { Idle, Clocks, FixedStep, Start, Update, Poll, LateFrame, Render, EndOfFrame, Destroy };

class Engine {
public:
    using PollerId = uint64_t;

    static Engine& Instance();
    // Destroys every object (OnDisable/OnDestroy run), ends every task and
    // restores every static: Time, Application, Screen, DeviceFacts, Input,
    // log handlers, layers, resources root, player prefs in memory, scenes.
    // Registered component types stay.
    static void Reset();

    void Frame(float dt);
    // Paces real frames at Application's target frame rate until
    // Application::Quit or maxFrames (0 = no limit). Returns frames run.
    int Run(int maxFrames = 0);

    bool IsInFrame() const { return m_phase != FramePhase::Idle; }
    FramePhase GetPhase() const { return m_phase; }

    // Called once per frame at step 5, in the order added. Removing (even
    // itself) during the pass is safe.
    PollerId AddPoller(std::function<void()> poll);
    bool RemovePoller(PollerId id);
    // Thread-safe: runs fn on the main thread at step 5 of the next frame.
    void PostToMainThread(std::function<void()> fn);

    // Called by every Reset, after the objects are gone and before the
    // statics are restored (engine parts with state of their own, such as
    // web requests, clear it here). Listeners stay across resets.
    void AddResetListener(std::function<void()> listener);

    TaskHandle StartTask(Task task, Component* host = nullptr);
    TaskScheduler& Tasks() { return m_tasks; }

    std::vector<Ref<GameObject>> GetRootObjects() const;
    size_t GetObjectCount() const;  // live scene objects

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Camera;
    friend class Application;
    friend class SceneManager;

    Engine();
    ~Engine();

    enum Hook { kUpdate, kLateFrame, kFixedStep, kOnImmediateGui, kHookCount };
    // A pass reads the component's live flag beside its vtable pointer, on
    // the line the call loads anyway, so the pass reads nothing but the
    // handles; the orders they were sorted by lie beside them.
    struct HookList {
        std::vector<Ref<Component>> entries;
        std::vector<int32_t> orders;  // taken when each component started
        // Entries of destroyed components, or of ones that turned out not to
        // use the hook, waiting for the compaction after the pass.
        uint32_t leaving = 0;
        bool unsorted = false;
    };
    struct Deferred {
        Ref<Object> object;
        double due;
    };
    struct Poller {
        PollerId id;
        std::shared_ptr<std::function<void()>> fn;
    };

    void RegisterObject(GameObject* go) { m_objects.emplace_back(go); }
    void QueueStart(Component* c) {
        c->m_startQueued = true;
        m_pendingStart.emplace_back(c);
    }
    void AddToHookLists(Component* c);
    // The component is destroyed; it does not use a hook after all. Its
    // entries leave at the next compaction.
    void RemoveFromHookLists(Component* c);
    void DropFromHook(Component* c, Hook hook);
    // Lets go of the entries that are leaving.
    void CompactHookList(Hook hook);
    // Stable, by the orders.
    static void SortHookList(HookList& list);
    void RunStarts();
    // Stable, by execution order.
    void SortStartBatch();
    void RunHook(Hook hook);
    template <int Hook>
    void RunHookPass();
    void RunPosted();
    void RunPollers();
    void RenderPass();
    void RunImagePasses(Camera& cam, GameObject& go);
    void ProcessDeferredDestroys();
    void CompactObjects();
    void QueueDestroy(Object* obj, float delay);
    void DestroyNow(Object* obj);
    void DestroyGameObjectNow(GameObject* go);
    // Whether destroying the object calls none of its components' code.
    static bool DestroysQuietly(const GameObject& go);
    // The OnDisable round down the tree, the children, then the components
    // but the Transform, each with its hooks.
    void DestroyTreeNow(GameObject* go);
    // A component's last step: destroyed, out of the passes, off its object.
    void RetireComponent(Component* c);
    void DestroyComponentNow(Component* c, bool withObject);
    void DestroyAll();
    void DestroySceneRoots();  // every root not marked DontDestroyOnLoad
    void ForEachLiveComponent(const std::function<void(Component&)>& fn);
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    const std::vector<Ref<Camera>>& LiveCameras();

    FramePhase m_phase = FramePhase::Idle;
    HookList m_hooks[kHookCount];
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<Ref<Component>> m_startBatch;
    std::vector<int32_t> m_startOrders;  // SortStartBatch's keys
    std::vector<Ref<GameObject>> m_objects;
    size_t m_destroyedObjects = 0;
    std::vector<Deferred> m_deferred;
    // The latest due time in m_deferred (NaN once any due time is NaN), so a
    // round where everything is due takes the whole queue at once.
    double m_deferredLatest = -1e300;
    std::vector<Deferred> m_dueBatch;
    std::vector<Ref<Camera>> m_cameras;
    std::vector<Ref<Camera>> m_renderCameras;
    std::vector<Ref<ImageEffect>> m_imagePasses;
    std::vector<Poller> m_pollers;
    PollerId m_nextPollerId = 1;
    int m_pollDepth = 0;
    bool m_pollersRemoved = false;
    std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posted;
    std::vector<std::function<void()>> m_postedBatch;
    std::vector<std::function<void()>> m_resetListeners;
    TaskScheduler m_tasks;
};

}  // namespace engine
