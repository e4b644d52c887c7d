/*
 * Runs the game's frame: Frame goes through its phases in a fixed order, from clocks and fixed
 * steps through starts, updates, posts, pollers, tasks and rendering to the deferred destroys. A
 * component waits in m_pendingStart until RunStarts starts it and enters it into a list for each
 * hook it uses, which RunHook walks. Destruction marks objects and components at once but leaves
 * their entries in the hook lists and in m_objects, for a later compaction to drop. Other threads
 * hand in work through PostToMainThread, whose queue has its own lock.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Application.h"
#include "engine/CommandLine.h"
#include "engine/ComponentWalk.h"
#include "engine/Camera.h"
#include "engine/DebugDraw.h"
#include "engine/DeviceFacts.h"
#include "engine/Graphics.h"
#include "engine/HookCall.h"
#include "engine/ImageEffect.h"
#include "engine/ImmediateGui.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "engine/LocalStore.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/RefSnapshot.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

namespace {
const char* HookName(int hook) {
    switch (hook) {
        case 0:
            return "Update";
        case 1:
            return "LateFrame";
        case 2:
            return "FixedStep";
        default:
            return "OnImmediateGui";
    }
}

// The vtable pointer and the live flag at the start, and the last byte of a
// one-line component, which lies on the next line unless the block starts
// on one (and there covers the fields a larger component starts with).
inline void PrefetchComponent(const Component* c) {
    __builtin_prefetch(c);
    __builtin_prefetch(reinterpret_cast<const char*>(c) + 63);
}

// An order set on the component's type wins over the virtual one, even when it is 0, since the
// test is for its presence and not its value.
int OrderOf(const Component& c) {
    const ComponentType* t = c.GetComponentType();
    return (t && t->executionOrder) ? *t->executionOrder : c.GetExecutionOrder();
}
}  // namespace

// Runs on whichever thread first calls Instance(), so that first call has to come from the main
// thread.
Engine::Engine() { Log::SetMainThread(); }
Engine::~Engine() = default;

Engine& Engine::Instance() {
    // Never destroyed: objects may still be referenced from other statics at exit.
    static Engine* e = new Engine();
    return *e;
}

void Engine::Reset() {
    Engine& e = Instance();
    if (e.IsInFrame()) {
        Log::Error("Engine::Reset inside a frame is ignored");
        return;
    }
    // Objects go first, while the tasks, lists and subsystems that their OnDisable and OnDestroy
    // may use are still in place.
    e.DestroyAll();
    e.m_tasks.Clear();
    e.m_pendingStart.clear();
    for (auto& h : e.m_hooks) h = HookList{};
    e.m_deferred.clear();
    // Lower than any due time, so the first destroy queued afterwards replaces it.
    e.m_deferredLatest = -1e300;
    e.m_cameras.clear();
    e.m_pollers.clear();
    {
        std::lock_guard<std::mutex> lock(e.m_postMutex);
        e.m_posted.clear();
    }
    e.m_objects.clear();
    e.m_destroyedObjects = 0;
    for (size_t i = 0; i < e.m_resetListeners.size(); ++i) {
        // The function is copied and the size read anew each round because a listener may add
        // another, which can move the vector's storage under the running call. The added one runs
        // in this same loop.
        std::function<void()> fn = e.m_resetListeners[i];
        try {
            fn();
        } catch (const std::exception& ex) {
            Log::Exception(ex.what(), "reset listener");
        }
    }
    SceneManager::Reset();
    Time::Reset();
    Application::Reset();
    CommandLine::SetArgs({});
    Screen::Reset();
    DeviceFacts::Reset();
    Input::Reset();
    LayerNames::Reset();
    Resources::Reset();
    LocalStore::Reset();
    ImmediateGui::Reset();
    DebugDraw::Reset();
    RenderTexture::ResetForTests();
    Graphics::Reset();
    SystemInfo::Reset();
    QualitySettings::Reset();
    Log::ResetForTests();
}

// HookName's cases are written as these numbers, so a reordered enum stops the build here instead
// of reporting hooks under the wrong names.
static_assert(uint32_t(FrameHook::Update) == 0 && uint32_t(FrameHook::LateFrame) == 1 &&
              uint32_t(FrameHook::FixedStep) == 2 && uint32_t(FrameHook::OnImmediateGui) == 3);

// Keeps entries and orders paired index by index. An order below the last one only flags the list,
// and RunStarts sorts it once after the whole batch: with orders 0, 5 and then 3, adding the 3
// sets the flag.
void Engine::AddToHookLists(Component* c) {
    int order = OrderOf(*c);
    c->m_inHookLists = true;
    for (int h = 0; h < kHookCount; ++h) {
        if (c->m_unusedHooks & (1u << h)) continue;
        HookList& list = m_hooks[h];
        if (!list.orders.empty() && list.orders.back() > order) list.unsorted = true;
        list.orders.push_back(order);
        try {
            list.entries.emplace_back(c);
        } catch (...) {
            // The entry's allocation may fail; taking its order back keeps both arrays the same
            // length, which sorting and compaction rely on.
            list.orders.pop_back();
            throw;
        }
    }
}

// Only counts the entry as leaving, since a pass may be walking the list; CompactHookList takes it
// out after the pass. The flag is cleared so that a second call does not count it again.
void Engine::RemoveFromHookLists(Component* c) {
    if (!c->m_inHookLists) return;
    c->m_inHookLists = false;
    for (int h = 0; h < kHookCount; ++h) {
        if (!(c->m_unusedHooks & (1u << h))) ++m_hooks[h].leaving;
    }
}

void Engine::DropFromHook(Component* c, Hook hook) {
    const uint32_t bit = 1u << hook;
    // Counted before the bit is set: from then on RemoveFromHookLists passes over this hook, so an
    // entry is counted once, whether the hook or the whole component goes first.
    if (c->m_inHookLists && !(c->m_unusedHooks & bit)) ++m_hooks[hook].leaving;
    c->m_unusedHooks |= bit;
}

void Engine::RunStarts() {
    // Components enabled from here on start next frame.
    m_startBatch.swap(m_pendingStart);
    if (m_startBatch.size() > 1) SortStartBatch();
    for (size_t i = 0; i < m_startBatch.size(); ++i) {
        Component* c = m_startBatch[i].raw();
        // Cleared before the checks, so that a component skipped below is not left marked as
        // queued.
        c->m_startQueued = false;
        // An earlier Start in this batch may have disabled or destroyed this component.
        if (c->IsDestroyed() || !c->m_live || c->m_started) continue;
        c->m_started = true;
        if (c->Uses(uint32_t(LifeHook::Start))) CallHook(*c, "Start", [&] { c->Start(); });
        // A component destroyed by its own Start has already been through RemoveFromHookLists,
        // with nothing to remove. Entered now, it would never be counted as leaving. One that
        // Start merely disabled is entered, and the passes skip it by its live flag.
        if (!c->IsDestroyed()) AddToHookLists(c);
    }
    m_startBatch.clear();
    for (int h = 0; h < kHookCount; ++h) {
        HookList& list = m_hooks[h];
        if (!list.unsorted) continue;
        SortHookList(list);
    }
}

void Engine::SortStartBatch() {
    // Each component's order is read once (two virtual calls at most), not
    // once per comparison.
    std::vector<int32_t>& orders = m_startOrders;
    orders.clear();
    orders.reserve(m_startBatch.size());
    for (const auto& c : m_startBatch) orders.push_back(OrderOf(*c.raw()));
    if (std::is_sorted(orders.begin(), orders.end())) return;
    std::vector<uint32_t> at(orders.size());
    for (uint32_t i = 0; i < at.size(); ++i) at[i] = i;
    // Indices are sorted, not the handles, and components of equal order stay as they were queued.
    // Orders 5, 0, 5, -1 give the indices 3, 1, 0, 2.
    std::stable_sort(at.begin(), at.end(), [&](uint32_t a, uint32_t b) { return orders[a] < orders[b]; });
    std::vector<Ref<Component>> sorted;
    sorted.reserve(at.size());
    for (uint32_t i : at) sorted.push_back(std::move(m_startBatch[i]));
    m_startBatch.swap(sorted);
}

// Moves entries and orders through one index array so that they stay paired; the stable sort keeps
// components of equal order in the order they joined the list.
void Engine::SortHookList(HookList& list) {
    std::vector<uint32_t> at(list.entries.size());
    for (uint32_t i = 0; i < at.size(); ++i) at[i] = i;
    std::stable_sort(at.begin(), at.end(), [&](uint32_t a, uint32_t b) { return list.orders[a] < list.orders[b]; });
    std::vector<Ref<Component>> entries;
    std::vector<int32_t> orders;
    entries.reserve(at.size());
    orders.reserve(at.size());
    for (uint32_t i : at) {
        entries.push_back(std::move(list.entries[i]));
        orders.push_back(list.orders[i]);
    }
    list.entries.swap(entries);
    list.orders.swap(orders);
    list.unsorted = false;
}

// Turns the hook into a template argument, so that the method to call is chosen once at compile
// time and not for each component.
void Engine::RunHook(Hook hook) {
    switch (hook) {
        case kUpdate:
            RunHookPass<kUpdate>();
            break;
        case kLateFrame:
            RunHookPass<kLateFrame>();
            break;
        case kFixedStep:
            RunHookPass<kFixedStep>();
            break;
        default:
            RunHookPass<kOnImmediateGui>();
            break;
    }
}

template <int Hook>
void Engine::RunHookPass() {
    HookList& list = m_hooks[Hook];
    const char* name = HookName(Hook);
    // Nothing is appended to or removed from a hook list outside RunStarts
    // and the compaction below, so the entries stay where they are during
    // the pass; a component's live flag may change under it (a hook
    // disabling or destroying another component), so each is read when its
    // turn comes. A destroyed component is never live.
    const size_t n = list.entries.size();
    Ref<Component>* entries = list.entries.data();
    // Components lie apart on the heap: ask for the ones a few entries ahead
    // while this one runs, so the pass is not one cache miss after another.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n && i < kAhead; ++i) PrefetchComponent(entries[i].raw());
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) PrefetchComponent(entries[i + kAhead].raw());
        Component* c = entries[i].raw();
        if (!c->m_live) continue;
        if constexpr (Hook == kUpdate)
            CallHook(*c, name, [c] { c->Update(); });
        else if constexpr (Hook == kLateFrame)
            CallHook(*c, name, [c] { c->LateFrame(); });
        else if constexpr (Hook == kFixedStep)
            CallHook(*c, name, [c] { c->FixedStep(); });
        else
            CallHook(*c, name, [c] { c->OnImmediateGui(); });
    }
    CompactHookList(static_cast<Engine::Hook>(Hook));
}

// Squeezes the leaving entries out in place, keeping the order of the rest. The first loop stops
// once it has found as many as were counted, and the second shifts the tail without reading its
// components. For A, B, C, D with B leaving, the first loop ends at i = 2, out = 1, then C and D
// move to 1 and 2. The count must be exact: one too low would leave a dead entry behind.
void Engine::CompactHookList(Hook hook) {
    HookList& list = m_hooks[hook];
    if (list.leaving == 0) return;
    const uint32_t bit = 1u << hook;
    std::vector<Ref<Component>>& entries = list.entries;
    std::vector<int32_t>& orders = list.orders;
    // Only entries up to the last leaving one need a look at their component.
    size_t out = 0, i = 0;
    uint32_t left = 0;
    for (; i < entries.size() && left < list.leaving; ++i) {
        const Component* c = entries[i].raw();
        // A removed component shows by its cleared flag, one that dropped just this hook by its
        // unused bit.
        if (c->IsDestroyed() || !c->m_inHookLists || (c->m_unusedHooks & bit)) {
            ++left;
            continue;
        }
        if (out != i) {
            entries[out] = std::move(entries[i]);
            orders[out] = orders[i];
        }
        ++out;
    }
    for (; i < entries.size(); ++i, ++out) {
        if (out != i) {
            entries[out] = std::move(entries[i]);
            orders[out] = orders[i];
        }
    }
    entries.resize(out);
    orders.resize(out);
    list.leaving = 0;
}

void Engine::RunPosted() {
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        if (m_posted.empty()) return;
        // Taken out under the lock and run without it, so a function may post again without a
        // deadlock; what it posts waits for the next call.
        m_postedBatch.swap(m_posted);
    }
    for (auto& fn : m_postedBatch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "main-thread post");
        }
    }
    m_postedBatch.clear();
}

void Engine::RunPollers() {
    ++m_pollDepth;
    const size_t n = m_pollers.size();
    for (size_t i = 0; i < n && i < m_pollers.size(); ++i) {
        // The copy keeps the function alive while it runs, even if the poller removes itself or
        // adds others and so moves the vector's storage.
        std::shared_ptr<std::function<void()>> fn = m_pollers[i].fn;
        if (!fn) continue;
        try {
            (*fn)();
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "poller");
        }
    }
    --m_pollDepth;
    // Only the outermost pass erases, as an outer loop's index would otherwise point past entries
    // it has yet to run.
    if (m_pollDepth == 0 && m_pollersRemoved) {
        std::erase_if(m_pollers, [](const Poller& p) { return !p.fn; });
        m_pollersRemoved = false;
    }
}

Engine::PollerId Engine::AddPoller(std::function<void()> poll) {
    if (!poll) return 0;
    PollerId id = m_nextPollerId++;
    m_pollers.push_back({id, std::make_shared<std::function<void()>>(std::move(poll))});
    return id;
}

bool Engine::RemovePoller(PollerId id) {
    for (auto it = m_pollers.begin(); it != m_pollers.end(); ++it) {
        if (it->id != id || !it->fn) continue;
        // During a pass the entry is only emptied, so that the ones after it keep their index;
        // RunPollers erases it at the end. An emptied entry no longer matches, so removing the
        // same id again returns false.
        if (m_pollDepth > 0) {
            it->fn.reset();
            m_pollersRemoved = true;
        } else {
            m_pollers.erase(it);
        }
        return true;
    }
    return false;
}

void Engine::PostToMainThread(std::function<void()> fn) {
    // An empty function would throw when RunPosted calls it.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(m_postMutex);
    m_posted.push_back(std::move(fn));
}

void Engine::AddResetListener(std::function<void()> listener) {
    if (listener) m_resetListeners.push_back(std::move(listener));
}

TaskHandle Engine::StartTask(Task task, Component* host) {
    if (host) return host->StartTask(std::move(task));
    // Started with no component, so no component's destroy asks for this task to stop.
    return m_tasks.Start(std::move(task), nullptr);
}

void Engine::AddCamera(Camera* c) {
    // A camera listed twice would render twice a frame, so a repeated add changes nothing.
    for (auto& r : m_cameras) {
        if (r.raw() == c) return;
    }
    m_cameras.emplace_back(c);
}

void Engine::RemoveCamera(Camera* c) {
    std::erase_if(m_cameras, [c](const Ref<Camera>& r) { return r.raw() == c; });
}

const std::vector<Ref<Camera>>& Engine::LiveCameras() { return m_cameras; }

void Engine::RenderPass() {
    // The pass runs over its own list of handles, because the hooks it calls may add or remove
    // cameras in m_cameras.
    m_renderCameras.clear();
    for (auto& c : m_cameras) {
        if (c.get() && c->IsActiveAndEnabled()) m_renderCameras.push_back(c);
    }
    // Insertion sort: stable, and no allocation per frame.
    for (size_t i = 1; i < m_renderCameras.size(); ++i) {
        // The strict comparison leaves cameras of equal depth in the order they were added: depths
        // 1, 0, 1 become 0, 1, 1 with the first 1 still ahead of the other.
        for (size_t j = i; j > 0 && m_renderCameras[j]->GetDepth() < m_renderCameras[j - 1]->GetDepth(); --j)
            m_renderCameras[j].swap(m_renderCameras[j - 1]);
    }
    for (size_t i = 0; i < m_renderCameras.size(); ++i) {
        Camera* cam = m_renderCameras[i].get();
        // Asked again, since the hooks of a camera rendered earlier may have disabled or destroyed
        // this one.
        if (!cam || !cam->IsActiveAndEnabled()) continue;
        ++cam->m_renderCount;
        GameObject* go = cam->GetGameObject();
        // The size is read at each step because a hook may change the list; a component appended
        // by one is reached in this same loop.
        for (size_t k = 0; go && k < go->m_components.size(); ++k) {
            Component* c = go->m_components[k].get();
            if (c && c->m_live) CallHook(*c, "OnCameraRendered", [c] { c->OnCameraRendered(); });
        }
        if (go) RunImagePasses(*cam, *go);
    }
    m_renderCameras.clear();
}

void Engine::RunImagePasses(Camera& cam, GameObject& go) {
    // The effects are gathered before any runs, so their hooks can change the object's components
    // without disturbing the chain.
    m_imagePasses.clear();
    for (auto& c : go.m_components) {
        if (c.get() && c->m_live) {
            if (auto* e = dynamic_cast<ImageEffect*>(c.get())) m_imagePasses.emplace_back(e);
        }
    }
    if (m_imagePasses.empty()) return;
    const int w = cam.GetPixelWidth(), h = cam.GetPixelHeight();
    Ref<RenderTexture> source = RenderTexture::GetTemporary(w, h, 24);
    for (size_t i = 0; i < m_imagePasses.size(); ++i) {
        ImageEffect* e = m_imagePasses[i].get();
        if (!e || !e->IsActiveAndEnabled()) continue;
        // Each effect reads the texture the one before it wrote, and the last in the list gets a
        // null destination. With three active effects the first goes from T0 to T1, the second
        // from T1 to T2 and the third from T2 to null. A source is released as soon as it has been
        // read, so no more than two are held at a time.
        const bool last = i + 1 == m_imagePasses.size();
        Ref<RenderTexture> destination = last ? Ref<RenderTexture>() : RenderTexture::GetTemporary(w, h, 24);
        CallHook(*e, "OnRenderImage", [&] { e->OnRenderImage(source, destination); });
        if (!destination) break;
        RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
    // The latest source is still held, whether the loop broke off or ran to its end.
    RenderTexture::ReleaseTemporary(source);
    m_imagePasses.clear();
}

void Engine::QueueDestroy(Object* obj, float delay) {
    // A negative delay counts as none.
    const double due = Time::GetTimeAsDouble() + std::max(0.0f, delay);
    m_deferred.push_back({Ref<Object>(obj), due});
    // Knowing the latest due time lets ProcessDeferredDestroys see with one comparison that the
    // whole queue is due.
    if (!(due <= m_deferredLatest)) m_deferredLatest = due;
}

void Engine::ProcessDeferredDestroys() {
    // The small margin lets a due time that rounding left just above the clock still count as
    // reached.
    const double now = Time::GetTimeAsDouble() + 1e-9;
    // OnDestroy may destroy more; those due now go in the next round.
    for (int round = 0; round < 16 && !m_deferred.empty(); ++round) {
        m_dueBatch.clear();
        if (m_deferredLatest <= now) {
            // All due (the usual case: destroys without a delay): take the
            // queue whole, in the order it was filled.
            m_dueBatch.swap(m_deferred);
            m_deferredLatest = -1e300;
        } else {
            // Splits the queue, both parts keeping their order. At a time of 5, dues of 4, 9, 5
            // put 4 and 5 in the batch, while 9 moves to the front and becomes the latest.
            size_t keep = 0;
            double latest = -1e300;
            for (size_t i = 0; i < m_deferred.size(); ++i) {
                if (m_deferred[i].due <= now) {
                    m_dueBatch.push_back(std::move(m_deferred[i]));
                } else {
                    if (!(m_deferred[i].due <= latest)) latest = m_deferred[i].due;
                    if (keep != i) m_deferred[keep] = std::move(m_deferred[i]);
                    ++keep;
                }
            }
            m_deferred.erase(m_deferred.begin() + static_cast<std::ptrdiff_t>(keep), m_deferred.end());
            m_deferredLatest = latest;
        }
        if (m_dueBatch.empty()) break;
        // What these hooks queue goes to m_deferred and not into the batch being walked. After
        // sixteen rounds the rest waits for the next call, so hooks that keep queueing cannot hold
        // up the frame for ever.
        for (auto& d : m_dueBatch) DestroyNow(d.object.raw());
    }
    m_dueBatch.clear();
}

void Engine::DestroyNow(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    if (obj->GetKind() == ObjectKind::GameObject) {
        DestroyGameObjectNow(static_cast<GameObject*>(obj));
    } else if (obj->IsComponent()) {
        DestroyComponentNow(static_cast<Component*>(obj), false);
    } else {
        Ref<Object> keep(obj);
        obj->MarkDestroyed();
    }
}

// With withObject set, the whole object is going: its Transform may be destroyed too, and the
// component stays listed for the caller to clear. The m_destroying flag turns away a second call
// made from the component's own hooks.
void Engine::DestroyComponentNow(Component* c, bool withObject) {
    if (c->IsDestroyed() || c->m_destroying) return;
    if (!withObject && c->GetKind() == ObjectKind::Transform) {
        Log::Error("The Transform of '" + c->GetName() + "' cannot be destroyed; destroy the object instead");
        return;
    }
    // The component's object lists it until the end of this call (or the
    // caller holds it): only a hook, or a task's frame as it ends, can let
    // go of it before, so it is held only then.
    const bool disable = c->m_live && c->Uses(uint32_t(LifeHook::OnDisable));
    const bool destroyHook = c->m_awoken && c->Uses(uint32_t(LifeHook::OnDestroy));
    Ref<Component> keep;
    if (disable || destroyHook || c->m_taskCount > 0) keep = Ref<Component>(c);
    c->m_destroying = true;
    if (c->m_live) {
        c->SetLive(false);
        if (disable) CallHook(*c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->m_awoken && c->Uses(uint32_t(LifeHook::OnDestroy))) CallHook(*c, "OnDestroy", [c] { c->OnDestroy(); });
    if (c->m_taskCount > 0) {
        if (!keep.raw()) keep = Ref<Component>(c);
        m_tasks.StopAllFor(c);
    }
    // Read now, as RetireComponent clears it.
    GameObject* go = c->m_gameObject;
    RetireComponent(c);
    if (go && !withObject) go->DetachComponent(c);
}

// True only for a childless object whose components all have both exit hooks marked quiet and run
// no task. The mask test needs both bits, so a component quiet for OnDestroy alone sends the whole
// object the long way.
bool Engine::DestroysQuietly(const GameObject& go) {
    if (!go.m_transform->m_children.empty()) return false;
    constexpr uint32_t kExitHooks = (1u << uint32_t(LifeHook::OnDisable)) | (1u << uint32_t(LifeHook::OnDestroy));
    for (const Ref<Component>& ref : go.m_components) {
        const Component* c = ref.raw();
        if (!c || (c->m_quietHooks & kExitHooks) != kExitHooks || c->m_taskCount > 0 || c->m_destroying ||
            c->IsDestroyed() || c->m_gameObject != &go)
            return false;
    }
    return true;
}

// Ends both ways of destroying a component. A hook list may still hold its handle until the next
// compaction, so the memory can outlive this call.
void Engine::RetireComponent(Component* c) {
    c->MarkDestroyed();
    RemoveFromHookLists(c);
    c->m_gameObject = nullptr;
}

void Engine::DestroyGameObjectNow(GameObject* go) {
    if (go->IsDestroyed() || go->m_destroying) return;
    // A hook or the parent's RemoveChild may let go of the last other handle while this call still
    // works on the object.
    Ref<GameObject> keep(go);
    go->m_destroying = true;
    const bool quiet = DestroysQuietly(*go);
    if (quiet) {
        // No child, and nothing of the components' own runs on the way out:
        // the rounds below come down to their flags, set in one go.
        go->m_activeInHierarchy = false;
        for (const Ref<Component>& ref : go->m_components) ref.raw()->SetLive(false);
        for (const Ref<Component>& ref : go->m_components) {
            Component* c = ref.raw();
            // The Transform goes last, because the parent link is still read through it below.
            if (c == go->m_transform) continue;
            c->m_destroying = true;
            RetireComponent(c);
        }
    } else {
        DestroyTreeNow(go);
    }
    // Unlinked only after the children and the other components are gone, so their hooks still
    // find the object under its parent.
    if (Transform* p = go->m_transform->m_parent) {
        p->RemoveChild(go);
        go->m_transform->m_parent = nullptr;
        go->m_transform->Invalidate();
    }
    if (quiet) {
        go->m_transform->m_destroying = true;
        RetireComponent(go->m_transform);
    } else {
        DestroyComponentNow(go->m_transform, true);
    }
    go->MarkDestroyed();
    // A destroyed object lets go of its components (keeping its Transform),
    // so a component holding a handle to its own object, or to another part
    // of the tree, cannot keep the whole group alive.
    go->m_components.KeepIf([go](const Ref<Component>& c) { return c.raw() == go->m_transform; });
    // Tells a ComponentWalk still open on this object that the list has changed, so that it looks
    // its entries up again and does not return components that may be freed.
    ++go->m_componentsStamp;
    ++m_destroyedObjects;
}

void Engine::DestroyTreeNow(GameObject* go) {
    // One walk of the components serves both rounds unless a hook changed
    // the list in between.
    ComponentWalk comps(*go);
    go->ApplyActiveInHierarchy(false, comps);  // OnDisable down the tree
    if (!go->m_transform->m_children.empty()) {
        // Each destroyed child takes itself out of m_children, so the loop needs a list of its
        // own.
        RefSnapshot<GameObject> kids(go->m_transform->m_children);
        for (auto& k : kids) {
            if (k.raw()) DestroyGameObjectNow(k.raw());
        }
    }
    // Takes in components that a hook added since, which the first walk would not visit.
    if (!comps.IsCurrent()) comps.Retake();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps.At(i);
        if (c && c != go->m_transform) DestroyComponentNow(c, true);
    }
}

void Engine::DestroyAll() {
    // OnDestroy may create objects; a few rounds catch those.
    for (int round = 0; round < 8; ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& o : m_objects) {
            if (o.get() && !o->GetParentObject()) roots.push_back(o);
        }
        // Usually reached in the second round, when no hook has created anything; the limit of
        // eight ends the loop if hooks keep creating objects.
        if (roots.empty()) break;
        for (auto& r : roots) DestroyGameObjectNow(r.raw());
        CompactObjects();
    }
}

// Only a root's own m_dontDestroyOnLoad counts: children go or stay with it, whatever theirs says.
// The roots are gathered first because destroy hooks may change m_objects.
void Engine::DestroySceneRoots() {
    std::vector<Ref<GameObject>> roots;
    for (auto& o : m_objects) {
        if (o.get() && !o->GetParentObject() && !o->m_dontDestroyOnLoad) roots.push_back(o);
    }
    for (auto& r : roots) DestroyGameObjectNow(r.raw());
}

void Engine::CompactObjects() {
    // Spares frames in which nothing was destroyed the scan of all objects.
    if (m_destroyedObjects == 0) return;
    std::erase_if(m_objects, [](const Ref<GameObject>& o) { return o.raw()->IsDestroyed(); });
    m_destroyedObjects = 0;
}

void Engine::ForEachLiveComponent(const std::function<void(Component&)>& fn) {
    // Both levels are copied so that fn may create or destroy freely: what it creates is not
    // visited, and what it destroys is skipped when its turn comes. Disabled components are
    // visited too, if they have awoken.
    std::vector<Ref<GameObject>> objects = m_objects;
    for (auto& o : objects) {
        if (!o.get()) continue;
        std::vector<Ref<Component>> comps(o->m_components.begin(), o->m_components.end());
        for (auto& c : comps) {
            Component* p = c.get();
            if (p && p->m_awoken && !p->m_destroying) CallHook(*p, "broadcast", [&] { fn(*p); });
        }
    }
}

std::vector<Ref<GameObject>> Engine::GetRootObjects() const {
    std::vector<Ref<GameObject>> out;
    for (auto& o : m_objects) {
        if (o.get() && !o->GetParentObject()) out.push_back(o);
    }
    return out;
}

size_t Engine::GetObjectCount() const {
    size_t n = 0;
    // Destroyed objects stay listed until the next compaction, so the size of m_objects may be too
    // high.
    for (auto& o : m_objects) n += o.get() ? 1 : 0;
    return n;
}

void Engine::Frame(float dt) {
    if (IsInFrame()) {
        Log::Error("Engine::Frame called from inside a frame is ignored");
        return;
    }
    m_phase = FramePhase::Clocks;
    Time::BeginFrame(dt);
    Input::BeginFrame();
    Log::FlushThreaded();

    m_phase = FramePhase::FixedStep;
    while (Time::NextFixedStep()) RunHook(kFixedStep);
    Time::EndFixedSteps();

    m_phase = FramePhase::Start;
    // Runs ahead of Update, so a component gets its Start before its first Update; one enabled
    // during Update waits for the next frame.
    RunStarts();

    m_phase = FramePhase::Update;
    RunHook(kUpdate);

    m_phase = FramePhase::Poll;
    // Posts come first, so pollers and waiting tasks see in this same frame what another thread
    // has delivered.
    RunPosted();
    RunPollers();
    m_tasks.ResumeFrameWaits();

    m_phase = FramePhase::LateFrame;
    RunHook(kLateFrame);

    m_phase = FramePhase::Render;
    RenderPass();
    if (DebugDraw::IsPassOn()) DebugDraw::RunPass();
    ImmediateGui::BeginPass();
    RunHook(kOnImmediateGui);
    ImmediateGui::EndPass();

    m_phase = FramePhase::EndOfFrame;
    m_tasks.ResumeEndOfFrame();

    m_phase = FramePhase::Destroy;
    ProcessDeferredDestroys();
    SceneManager::ProcessPendingLoads();
    // A second run finishes the destroys queued during the scene loads, before CompactObjects
    // drops the dead objects.
    ProcessDeferredDestroys();
    CompactObjects();
    m_phase = FramePhase::Idle;
}

int Engine::Run(int maxFrames) {
    using Clock = std::chrono::steady_clock;
    int frames = 0;
    Clock::time_point last = Clock::now();
    Clock::time_point next = last;
    while (!Application::IsQuitting() && (maxFrames <= 0 || frames < maxFrames)) {
        int fps = Application::GetTargetFrameRate();
        if (fps > 0) {
            // Counted on from the previous target and not from now, so small delays do not add up.
            // At 50 fps targets lie 20 ms apart: if a frame due at 20 ends at 45, the one due at
            // 40 runs at once, and if that ends at 50 the next waits until 60.
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            Clock::time_point now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > std::chrono::milliseconds(250))
                next = now;  // far behind (a stall): do not sprint to catch up
        }
        Clock::time_point now = Clock::now();
        // The first frame has no earlier one to measure from, so it takes the nominal step: 1/30 s
        // at a target of 30, or 1/60 s when no target is set.
        float dt = frames == 0 ? 1.0f / static_cast<float>(fps > 0 ? fps : 60)
                               : std::chrono::duration<float>(now - last).count();
        last = now;
        Frame(dt);
        ++frames;
    }
    return frames;
}

}  // namespace engine
