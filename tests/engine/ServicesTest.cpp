// LocalStore, Log, Application, Input, Camera and LayerNames.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "engine/LocalStore.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/SwitchableComponent.h"
#include "support/EngineHarness.h"
#include "support/FileSizeCap.h"

using namespace engine;

namespace {

// Adds nothing to the harness. The tests lean on its writable folder, where LocalStore saves, its
// log recorder, and Step, which runs frames.
class ServicesTest : public support::EngineHarness {};

// On a pass each argument is evaluated once; a failure evaluates a three more times to print its
// components, so a must not have side effects.
#define EXPECT_VEC3_NEAR(a, b) \
    EXPECT_TRUE(Vector3::Approximately((a), (b), 1e-3f)) << "got (" << (a).x << ", " << (a).y << ", " << (a).z << ")"

}  // namespace

// ---- LocalStore

TEST_F(ServicesTest, LocalStoreRoundTripThroughTheFile) {
    // The non-ASCII letter and the quotation marks make the round trip cover encoding and escaping
    // too.
    LocalStore::SetString("name", "héllo \"quoted\"");
    LocalStore::SetInt("count", -42);
    LocalStore::SetFloat("volume", 0.75f);
    EXPECT_FALSE(writable.Exists(LocalStore::kFileName));  // nothing written before Save
    ASSERT_TRUE(LocalStore::Save());
    // A successful save must leave no temporary beside the store.
    EXPECT_FALSE(writable.Exists(std::string(LocalStore::kFileName) + ".tmp"));

    // Read back by the JSON library, not through our store.
    auto doc = nlohmann::json::parse(writable.Read(LocalStore::kFileName));
    EXPECT_EQ(doc["name"], "héllo \"quoted\"");
    EXPECT_EQ(doc["count"], -42);
    // 0.75 is exact in binary, so the stored float can be compared as a double without a
    // tolerance.
    EXPECT_DOUBLE_EQ(doc["volume"].get<double>(), 0.75);

    LocalStore::Reset();  // forget the memory copy; the next use reads the file
    EXPECT_EQ(LocalStore::GetString("name"), "héllo \"quoted\"");
    EXPECT_EQ(LocalStore::GetInt("count"), -42);
    EXPECT_FLOAT_EQ(LocalStore::GetFloat("volume"), 0.75f);
    // The wrong type reads as the default.
    EXPECT_EQ(LocalStore::GetInt("name", 7), 7);
    EXPECT_EQ(LocalStore::GetString("count", "d"), "d");
    // A stored integer is not converted: count holds -42, yet GetFloat gives the default 1.5 and
    // not -42.0.
    EXPECT_FLOAT_EQ(LocalStore::GetFloat("count", 1.5f), 1.5f);
    EXPECT_TRUE(LocalStore::HasKey("count"));
    LocalStore::DeleteKey("count");
    EXPECT_FALSE(LocalStore::HasKey("count"));
    LocalStore::DeleteAll();
    EXPECT_FALSE(LocalStore::HasKey("name"));
    ASSERT_TRUE(LocalStore::Save());
    // Saving an emptied store still writes a file, one that holds an empty JSON object.
    EXPECT_EQ(nlohmann::json::parse(writable.Read(LocalStore::kFileName)), nlohmann::json::object());
}

TEST_F(ServicesTest, LocalStoreDamagedFileIsKeptAsideAndReplacedByAnEmptyStore) {
    // The text must be in place before the first LocalStore call, because the store reads its file
    // on first use. It breaks off in the middle, so it cannot be parsed.
    writable.Write(LocalStore::kFileName, "{\"a\": 1, trunc");
    // This read triggers the load. Nothing is salvaged from the damaged text: "a" was legible as
    // 1, but the default -1 comes back.
    EXPECT_EQ(LocalStore::GetInt("a", -1), -1);
    EXPECT_TRUE(log.Contains(LogType::Error, "LocalStore: damaged file"));
    // The damaged bytes are kept unchanged under a second name, so the next save cannot overwrite
    // them.
    EXPECT_EQ(writable.Read(std::string(LocalStore::kFileName) + ".damaged"), "{\"a\": 1, trunc");
    LocalStore::SetInt("a", 2);
    ASSERT_TRUE(LocalStore::Save());
    EXPECT_EQ(nlohmann::json::parse(writable.Read(LocalStore::kFileName))["a"], 2);
}

TEST_F(ServicesTest, LocalStoreFailedWriteKeepsThePreviousFile) {
    LocalStore::SetInt("v", 1);
    // Puts a good file holding 1 on disk, against which the failed save is compared.
    ASSERT_TRUE(LocalStore::Save());
    LocalStore::SetInt("v", 2);
    {
        // The cap belongs to this block. It has to be gone before the retry at the end of the
        // test, which must succeed.
        const support::FileSizeCap nothingFits(1);
        EXPECT_FALSE(LocalStore::Save());
    }
    EXPECT_TRUE(log.Contains(LogType::Error, "LocalStore: cannot write"));
    EXPECT_EQ(nlohmann::json::parse(writable.Read(LocalStore::kFileName))["v"], 1);
    size_t files = 0;  // no temporary left beside it
    // Adding the bool counts 1 per regular file, so a total of 1 means that only the store itself
    // is in the folder.
    for (auto& e : std::filesystem::directory_iterator(writable.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(LocalStore::Save());  // still dirty: the retry writes it
    EXPECT_EQ(nlohmann::json::parse(writable.Read(LocalStore::kFileName))["v"], 2);
}

TEST_F(ServicesTest, LocalStoreAreSavedOnQuitAndPause) {
    LocalStore::SetInt("x", 5);
    // There is no call to Save in this test: the pause has to write the store by itself.
    Application::SetPause(true);
    EXPECT_EQ(nlohmann::json::parse(writable.Read(LocalStore::kFileName))["x"], 5);
    // The value changes to 6 so that the file written by the pause cannot satisfy the check after
    // Quit.
    LocalStore::SetInt("x", 6);
    Application::Quit();
    EXPECT_EQ(nlohmann::json::parse(writable.Read(LocalStore::kFileName))["x"], 6);
}

// ---- Log

TEST_F(ServicesTest, LogHandlersMayLogAgainAndAddOrRemoveHandlersDuringDelivery) {
    std::vector<std::string> seen;
    // The ids are captured by reference because AddLogMessageReceived returns them only after the
    // lambda has been built; self gets its value before the first message arrives.
    Log::HandlerId late = 0, self = 0;
    self = Log::AddLogMessageReceived([&](const std::string& msg, const std::string&, LogType) {
        seen.push_back("self:" + msg);
        Log::RemoveLogMessageReceived(self);
        late = Log::AddLogMessageReceived(
            [&](const std::string& m, const std::string&, LogType) { seen.push_back("late:" + m); });
    });
    Log::AddLogMessageReceived([&](const std::string& msg, const std::string&, LogType) {
        seen.push_back("echo:" + msg);
        // Logging only on "first" stops the echo from answering its own nested message.
        if (msg == "first") Log::Info("nested");  // re-entry
    });
    // "first" goes to self, which removes itself and registers late, and then to echo, which logs
    // "nested". That inner message goes to echo and late. Late does not get "first", because it
    // joined while "first" was being delivered.
    Log::Info("first");
    // Nested delivery reaches the handlers present at that moment; the
    // removed one is gone and the one added during delivery waits.
    EXPECT_EQ(seen, (std::vector<std::string>{"self:first", "echo:first", "echo:nested", "late:nested"}));
    seen.clear();
    Log::Info("second");
    EXPECT_EQ(seen, (std::vector<std::string>{"echo:second", "late:second"}));
    EXPECT_TRUE(Log::RemoveLogMessageReceived(late));
    // An id is good for one removal; using it again reports false and does nothing else the test
    // can see.
    EXPECT_FALSE(Log::RemoveLogMessageReceived(late));
}

TEST_F(ServicesTest, LogHandlerThatAlwaysLogsDoesNotRecurseForever) {
    int calls = 0;
    Log::AddLogMessageReceived([&](const std::string&, const std::string&, LogType) {
        ++calls;
        Log::Warning("again");
    });
    log.SetQuiet(true);
    Log::Info("start");
    // More than one call shows that a message logged by a handler is delivered to it again. The
    // bound of 16 shows that the nesting is cut off; it is a ceiling, not the expected count.
    EXPECT_GT(calls, 1);
    EXPECT_LE(calls, 16);
}

TEST_F(ServicesTest, LogFilterSwitchAndHandlerSlot) {
    std::vector<std::pair<LogType, std::string>> slot;
    // This single handler takes the type first, while the handlers added with
    // AddLogMessageReceived take it last.
    Log::SetLogHandler([&](LogType t, const std::string& m, const std::string&) { slot.push_back({t, m}); });
    Log::SetFilterLogType(LogType::Warning);
    Log::Info("info");            // filtered
    Log::Warning("warn");         // passes
    Log::Error("err");            // passes
    Log::Exception("exc", "at");  // always passes
    // The filter works ahead of both outputs: "info" reaches neither the slot nor the recorder,
    // and the other three reach both.
    EXPECT_EQ(slot.size(), 3u);
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines().back().stack, "at");
    Log::SetFilterLogType(LogType::Exception);  // everything
    Log::Info("info2");
    EXPECT_TRUE(log.Contains(LogType::Log, "info2"));
    Log::SetLogEnabled(false);
    // The switch is stronger than the filter: exceptions pass any filter used here, but nothing is
    // delivered while logging is off.
    Log::Exception("silent");
    EXPECT_FALSE(log.Contains("silent"));
    Log::SetLogEnabled(true);
    Log::SetLogHandler(nullptr);  // default writer again
    size_t before = slot.size();
    log.SetQuiet(false);
    Log::Info("to stderr");
    // An unchanged size shows that the old handler was detached when nullptr was set.
    EXPECT_EQ(slot.size(), before);
}

TEST_F(ServicesTest, ExceptionsOnlyModeUntilTheNextFilter) {
    std::vector<LogType> slot;
    Log::SetLogHandler([&](LogType t, const std::string&, const std::string&) { slot.push_back(t); });
    const LogType all[] = {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception};
    Log::SetExceptionsOnly();
    EXPECT_TRUE(Log::IsExceptionsOnly());
    // The mode reports the same filter value as SetFilterLogType(Exception), which lets everything
    // through. Only IsExceptionsOnly tells the two apart.
    EXPECT_EQ(Log::GetFilterLogType(), LogType::Exception);
    for (LogType t : all) {
        EXPECT_EQ(Log::IsLogTypeAllowed(t), t == LogType::Exception) << LogTypeName(t);
        // Five messages are written, one per type, and only the exception may come out.
        Log::Write(t, "m");
    }
    EXPECT_EQ(slot, (std::vector<LogType>{LogType::Exception}));
    EXPECT_EQ(log.Lines().size(), 1u);
    Log::SetLogEnabled(false);
    // The switch overrides this mode as well, even for the one type it lets through.
    EXPECT_FALSE(Log::IsLogTypeAllowed(LogType::Exception));
    Log::SetLogEnabled(true);
    // A filter replaces the mode; Exception as a filter still means everything.
    Log::SetFilterLogType(LogType::Exception);
    EXPECT_FALSE(Log::IsExceptionsOnly());
    for (LogType t : all) EXPECT_TRUE(Log::IsLogTypeAllowed(t)) << LogTypeName(t);
    // The mode is set again so that the reset has something to clear.
    Log::SetExceptionsOnly();
    Log::ResetForTests();
    EXPECT_FALSE(Log::IsExceptionsOnly());
    EXPECT_EQ(Log::GetFilterLogType(), LogType::Log);
}

TEST_F(ServicesTest, LogFromAnotherThreadReachesHandlersOnTheMainThreadNextFrame) {
    log.SetQuiet(true);
    std::thread t([] { Log::Warning("from worker"); });
    // Joining first means the worker's message has certainly been logged, so its absence in the
    // next check comes from deferred delivery and not from timing.
    t.join();
    EXPECT_FALSE(log.Contains("from worker"));
    Step();
    EXPECT_TRUE(log.Contains(LogType::Warning, "from worker"));
}

// ---- Application

TEST_F(ServicesTest, QuitVetoCancelsAndRemovingTheVetoLetsItThrough) {
    struct QuitProbe : SwitchableComponent {
        int quits = 0;
        void OnApplicationQuit() override { ++quits; }
    };
    Ref<QuitProbe> probe = GameObject::Create("p")->AddComponent<QuitProbe>();
    int asked = 0;
    // A handler that returns false vetoes the quit; its id is kept so that the veto can be lifted
    // later.
    Application::HandlerId veto = Application::AddWantsToQuit([&] {
        ++asked;
        return false;
    });
    // This handler agrees to quit, which shows that one refusal is enough to cancel.
    Application::AddWantsToQuit([] { return true; });
    EXPECT_FALSE(Application::Quit());
    EXPECT_FALSE(Application::IsQuitting());
    EXPECT_EQ(asked, 1);
    // A cancelled quit must not send OnApplicationQuit, since components may do their final work
    // there.
    EXPECT_EQ(probe->quits, 0);
    Application::SetTargetFrameRate(0);
    // Run returns the number of frames it ran: 3 of 3 here, and 0 once the engine is quitting.
    EXPECT_EQ(GetEngine().Run(3), 3);  // still running

    EXPECT_TRUE(Application::RemoveWantsToQuit(veto));
    EXPECT_TRUE(Application::Quit());
    EXPECT_TRUE(Application::IsQuitting());
    EXPECT_EQ(probe->quits, 1);
    EXPECT_TRUE(Application::Quit());  // once quitting, again is a no-op
    EXPECT_EQ(probe->quits, 1);
    EXPECT_EQ(GetEngine().Run(3), 0);
}

TEST_F(ServicesTest, PlatformFoldersAndResetRestoreDefaults) {
    EXPECT_EQ(Application::GetPlatform(), RuntimePlatform::Android);
    EXPECT_FALSE(Application::IsEditor());
    Application::SetPlatform(RuntimePlatform::WindowsEditor);
    EXPECT_TRUE(Application::IsEditor());
    EXPECT_EQ(Application::GetPersistentDataPath(), writable.Path());
    // These settings are moved off their defaults so that the values read after Reset show it did
    // something.
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    Application::SetTargetFrameRate(60);
    Screen::SetCurrentResolution({2400, 1080, 60});
    Screen::SetResolution(2001, 900, true);
    Engine::Reset();
    EXPECT_EQ(Application::GetPlatform(), RuntimePlatform::Android);
    EXPECT_EQ(Application::GetInternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Application::GetTargetFrameRate(), 30);
    EXPECT_EQ(Screen::GetCurrentResolution().width, 1280);
    // The SetResolution call made before the reset is no longer counted.
    EXPECT_EQ(Screen::GetSetResolutionCount(), 0);
}

TEST_F(ServicesTest, ScreenSetResolutionChangesTheWindowNotTheDisplay) {
    Screen::SetCurrentResolution({2340, 1080, 60});
    EXPECT_EQ(Screen::GetWidth(), 2340);  // a window never sized fills the display
    Screen::SetResolution(1754, 810, true);
    EXPECT_EQ(Screen::GetWidth(), 1754);
    EXPECT_EQ(Screen::GetHeight(), 810);
    EXPECT_EQ(Screen::GetCurrentResolution().width, 2340);
    // The safe area follows the window, 1754 by 810, and not the display.
    EXPECT_EQ(Screen::GetSafeArea(), Rect(0, 0, 1754, 810));
    // A width of 0 makes the whole request void, so the window keeps its last good size.
    Screen::SetResolution(0, 10, true);  // refused
    EXPECT_EQ(Screen::GetWidth(), 1754);
}

// ---- Input

TEST_F(ServicesTest, KeysReadTheSameForAWholeFrameAndEdgesLastOneFrame) {
    Input::InjectKeyDown(Key::Escape);
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));  // takes effect next frame
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
    // No event is injected for this frame: the held state carries over by itself, while the down
    // edge expires.
    Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    Input::InjectKeyUp(Key::Escape);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));

    // A press puts both edges into one frame. GetKey is already false when that frame reads it, so
    // code that polls only GetKey would miss the press.
    Input::InjectKeyPress(Key::Home);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::Home));
    EXPECT_TRUE(Input::GetKeyUp(Key::Home));
    EXPECT_FALSE(Input::GetKey(Key::Home));

    Input::InjectMouseButton(0, true);
    Input::InjectMousePosition({100, 200, 0});
    Input::InjectAxis("Horizontal", -1.0f);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::GetMousePosition(), Vector3(100, 200, 0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    // An axis that was never injected reads as 0.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(ServicesTest, TouchesMoveThroughTheirPhases) {
    Touch t;
    t.fingerId = 3;
    t.position = {10, 10};
    t.phase = TouchPhase::Began;
    Input::InjectTouch(t);
    Step();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);  // not updated: held still
    // The finger id is still 3, so this updates the touch already tracked instead of adding a
    // second one.
    t.phase = TouchPhase::Ended;
    Input::InjectTouch(t);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays readable for one frame and is dropped in the next.
    Step();
    EXPECT_EQ(Input::GetTouchCount(), 0);
    // An index past the end gives a touch with finger id 0 instead of failing.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
}

// ---- Camera

TEST_F(ServicesTest, CameraConversionsFollowThePinholeModel) {
    // Fixes the numbers used below: the screen centre is (400, 300) and the aspect is 800 / 600,
    // or 4/3.
    Screen::SetResolution(800, 600, true);
    Ref<GameObject> go = GameObject::Create("Main Camera");
    Ref<Camera> cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(90);            // tan(45) = 1: at distance z the view is 2z high
    EXPECT_EQ(Camera::GetMain(), cam);  // found by name
    // A point on the view axis lands in the centre of the screen, and the z of the result is its
    // distance in front of the camera.
    EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({0, 0, 10}), Vector3(400, 300, 10));
    // At distance 10 the view reaches 10 units above the axis, so y = 10 is the top edge, 1.0 in
    // viewport terms.
    EXPECT_VEC3_NEAR(cam->WorldToViewportPoint({0, 10, 10}), Vector3(0.5f, 1.0f, 10));
    // The half width is the half height times the aspect: 10 * 4/3 = 13.33, which is the right
    // edge.
    EXPECT_VEC3_NEAR(cam->WorldToViewportPoint({10 * 800.0f / 600.0f, 0, 10}), Vector3(1.0f, 0.5f, 10));
    Vector3 w(3, -2, 7);
    // The way back works only because the screen point carries its depth in z.
    EXPECT_VEC3_NEAR(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(w)), w);
    Ray r = cam->ScreenPointToRay({800, 300, 0});  // right edge, middle
    EXPECT_VEC3_NEAR(r.direction, Vector3(800.0f / 600.0f, 0, 1).normalized());

    // Moved and turned: world +X is now in front.
    go->GetTransform()->SetPosition({5, 0, 0});
    // A yaw of 90 degrees turns the view from +Z to +X, so from x = 5 the point at x = 15 is 10
    // units ahead.
    go->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_VEC3_NEAR(cam->WorldToScreenPoint({15, 0, 0}), Vector3(400, 300, 10));
    EXPECT_VEC3_NEAR(cam->ViewportToWorldPoint({0.5f, 0.5f, 2}), Vector3(7, 0, 0));

    cam->SetOrthographic(true);
    // The orthographic size is half the view's height, so y = 5 lies on the top edge whatever the
    // depth.
    cam->SetOrthographicSize(5);
    EXPECT_VEC3_NEAR(cam->WorldToViewportPoint({15, 5, 0}), Vector3(0.5f, 1.0f, 10));
    // Orthographic rays are parallel: even the corner pixel looks straight along +X, where a
    // perspective ray would slant.
    EXPECT_VEC3_NEAR(cam->ScreenPointToRay({0, 0, 0}).direction, Vector3(1, 0, 0));

    Ref<GameObject> tagged = GameObject::Create("other");
    tagged->SetTag("MainCamera");
    Ref<Camera> c2 = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::GetMain(), c2);  // the tag wins over the name
    // A disabled camera drops out of both the main camera search and the list, so the choice falls
    // back to the name.
    c2->SetEnabled(false);
    EXPECT_EQ(Camera::GetMain(), cam);
    EXPECT_EQ(Camera::GetAllCameras().size(), 1u);
}

TEST_F(ServicesTest, LayerNames) {
    EXPECT_EQ(LayerNames::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerNames::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerNames::LayerToName(0), "Default");
    // Layers run from 0 to 31, one per bit of a mask; 32 is just past the end and has no name.
    EXPECT_EQ(LayerNames::LayerToName(32), "");
    EXPECT_TRUE(LayerNames::SetLayerName(8, "Avatar"));
    // An unknown name adds no bit. Default gives 1 and Avatar gives 256, so the mask is 257.
    EXPECT_EQ(LayerNames::GetMask({"Default", "Avatar", "Nope"}), (1 << 0) | (1 << 8));
    Ref<GameObject> g = GameObject::Create("g");
    // 40 is out of range: the object keeps layer 0 and an error is logged.
    g->SetLayer(40);
    EXPECT_EQ(g->GetLayer(), 0);
    EXPECT_TRUE(log.Contains(LogType::Error, "layer"));
}
