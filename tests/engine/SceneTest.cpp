/*
 * Builds scenes and templates from small JSON documents and checks the objects, field values and
 * lifecycle calls that result. Finder writes its Awake and Start calls to g_events, which the
 * fixture empties before each test, so call order can be compared as a plain list. Scene tests go
 * through SceneManager::LoadScene, while template tests build through ObjectDocument or Resources
 * and mostly continue with GameObject::Instantiate. A load requested outside a frame takes effect
 * at once, but Start calls and loads requested from Update need a Step. Bad input is judged by the
 * return value, the values left in place or the harness log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/JsonFields.h"
#include "engine/Light.h"
#include "engine/ObjectDocument.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/SwitchableComponent.h"
#include "support/EngineHarness.h"

using namespace engine;
using nlohmann::json;

namespace {

// Global because documents create the Finder objects, so a test has no chance to hand them a list.
// Entries stand in call order.
std::vector<std::string> g_events;

// A scene component that finds other objects by name when it wakes, like a
// holder of persistent objects does.
class Finder : public SwitchableComponent {
public:
    std::string target;
    bool found = false;
    int levels = 0;
    // Starts at -1, which is no build index, so a load of scene 0 can be told from no call at all.
    int lastLevel = -1;
    void Awake() override {
        // The result is stored at the moment of waking, so it tells what could be found then,
        // whatever is created or destroyed later.
        found = static_cast<bool>(GameObject::Find(target));
        g_events.push_back("Awake:" + GetName());
    }
    void Start() override { g_events.push_back("Start:" + GetName()); }
    void OnSceneLoaded(int level) override {
        ++levels;
        lastLevel = level;
    }
    // Only target can be filled from a document, and it is also carried over by Instantiate. The
    // result members are left undeclared.
    static void DeclareFields(Fields<Finder>& f) { f.Field("target", &Finder::target); }
};

class SceneTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        // Several tests compare the whole list, so events left from an earlier test would break
        // them.
        g_events.clear();
        // Documents refer to components by this name. Without the registration each Finder entry
        // would be skipped as an unknown type, just like NoSuchType below.
        ComponentRegistry::Register<Finder>("Finder");
    }
};

const char* kMain = R"({
  "name": "Main",
  "objects": [
    { "name": "Holder", "components": [ { "type": "Finder", "fields": { "target": "UI Root" } } ] },
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
      "components": [ { "type": "Camera", "fields": { "depth": 1, "cullingMask": ["Default", "UI"],
                                                      "clearFlags": "SolidColor", "backgroundColor": "#FF000080" } } ] },
    { "name": "UI Root", "layer": "UI", "children": [
        { "name": "Camera", "euler": [0, 90, 0], "scale": 2,
          "components": [ { "type": "Camera", "enabled": false, "fields": { "orthographic": true } } ] },
        { "name": "Container_Game", "active": false, "children": [ { "name": "Deep" } ] } ] },
    { "name": "Bad", "components": [ { "type": "NoSuchType" }, { "type": "Light", "fields": { "intensity": "x", "range": 3 } } ] }
  ]
})";

}  // namespace

TEST_F(SceneTest, SceneDocumentBuildsTheTreeAndWakesEveryObjectBeforeAnyStart) {
    SceneManager::RegisterScene("Main", json::parse(kMain));
    // No frame is running, so the whole tree exists when this returns and the lookups below need
    // no Step.
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");

    Ref<GameObject> holder = GameObject::Find("Holder");
    ASSERT_TRUE(holder);
    // "UI Root" comes after "Holder" in the document and was findable in Awake.
    EXPECT_TRUE(holder->GetComponent<Finder>()->found);

    Ref<GameObject> cam = GameObject::Find("Main Camera");
    ASSERT_TRUE(cam);
    Ref<Camera> c = cam->GetComponent<Camera>();
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->GetDepth(), 1);
    // Layer names become bits: Default is layer 0 and UI is layer 5, so the mask is 1 | 32 = 33.
    EXPECT_EQ(c->GetCullingMask(), (1 << 0) | (1 << 5));
    EXPECT_EQ(c->GetClearFlags(), CameraClearFlags::SolidColor);
    // The last two digits of #FF000080 are the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(c->GetBackgroundColor().a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(cam->GetTransform()->GetPosition(), Vector3(0, 1, -10));
    EXPECT_EQ(Camera::GetMain(), c);

    Ref<GameObject> uiCam = GameObject::Find("UI Root/Camera");
    ASSERT_TRUE(uiCam);
    // A single number for scale is spread over all three axes.
    EXPECT_EQ(uiCam->GetTransform()->GetLocalScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(uiCam->GetComponent<Camera>()->GetEnabled());
    EXPECT_TRUE(uiCam->GetComponent<Camera>()->GetOrthographic());
    EXPECT_EQ(GameObject::Find("UI Root")->GetLayer(), 5);
    EXPECT_FALSE(GameObject::Find("Container_Game"));  // inactive
    // Transform::Find walks the children whether or not they are active, so it reaches what
    // GameObject::Find has just skipped.
    EXPECT_TRUE(GameObject::Find("UI Root")->GetTransform()->Find("Container_Game/Deep"));

    // The unknown type is skipped with an error; the bad field with a warning.
    EXPECT_TRUE(log.Contains(LogType::Error, "Unknown component type 'NoSuchType'"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Field 'intensity'"));
    Ref<Light> l = GameObject::Find("Bad")->GetComponent<Light>();
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->GetRange(), 3);
    // The rejected intensity keeps its starting value of 1, while range from the same component is
    // applied.
    EXPECT_FLOAT_EQ(l->GetIntensity(), 1);

    Step();
    // Awake ran during the load and Start waited for the frame. Holder carries the only Finder in
    // this document, so these two events are the whole list.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake:Holder", "Start:Holder"}));
}

TEST_F(SceneTest, LoadingDestroysNonPersistentRootsAndTellsEveryLiveComponent) {
    // The position in this list is the build index: Main is 0 and Login is 1. OnSceneLoaded
    // receives that number.
    SceneManager::SetBuildScenes({"Main", "Login"});
    SceneManager::RegisterScene("Main", json::parse(kMain));
    SceneManager::RegisterScene("Login",
                                json::parse(R"({"objects":[{"name":"LoginThing","components":[{"type":"Finder"}]}]})"));
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    Ref<GameObject> cam = GameObject::Find("Main Camera");
    Ref<GameObject> holder = GameObject::Find("Holder");
    Ref<GameObject> uiRoot = GameObject::Find("UI Root");
    GameObject::DontDestroyOnLoad(cam);
    GameObject::DontDestroyOnLoad(uiRoot);
    // Added after Main was loaded, so this component can only count the load of Login, which is
    // why levels is expected to be 1.
    Ref<Finder> onCam = cam->AddComponent<Finder>();
    Step();

    ASSERT_TRUE(SceneManager::LoadScene("Login"));
    EXPECT_TRUE(cam);
    EXPECT_TRUE(uiRoot);
    EXPECT_TRUE(GameObject::Find("UI Root/Camera"));  // children of a persistent root stay
    // The reference is still held here; it tests false because its object was destroyed with the
    // old scene.
    EXPECT_FALSE(holder);
    EXPECT_FALSE(GameObject::Find("Bad"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Login");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(onCam->levels, 1);
    EXPECT_EQ(onCam->lastLevel, 1);
    Ref<GameObject> fresh = GameObject::Find("LoginThing");
    ASSERT_TRUE(fresh);
    // Objects created by a load are told about that same load, not only those that lived through
    // it.
    EXPECT_EQ(fresh->GetComponent<Finder>()->levels, 1);
}

TEST_F(SceneTest, LoadInsideAFrameHappensAtTheEndOfThatFrame) {
    SceneManager::RegisterScene("A", json::parse(R"({"objects":[{"name":"a"}]})"));
    SceneManager::RegisterScene("B", json::parse(R"({"objects":[{"name":"b"}]})"));
    ASSERT_TRUE(SceneManager::LoadScene("A"));
    struct Loader : SwitchableComponent {
        bool sawAStillThere = false;
        void Update() override {
            // Inside a frame a true result means the request was accepted, not that the scene has
            // changed.
            if (!SceneManager::LoadScene("B")) return;
            // A disabled component gets no more updates, so the load is requested once.
            SetEnabled(false);
            // Looked up right after the request: finding a here shows that the old scene is intact
            // for the rest of the update.
            sawAStillThere = static_cast<bool>(GameObject::Find("a"));
        }
        void LateFrame() override {}
    };
    Ref<GameObject> keeper = GameObject::Create("keeper");
    // The keeper must outlive the switch to B, or its loader would be destroyed before the test
    // reads the flag.
    GameObject::DontDestroyOnLoad(keeper);
    Ref<Loader> loader = keeper->AddComponent<Loader>();
    Step();
    EXPECT_TRUE(loader->sawAStillThere);
    EXPECT_FALSE(GameObject::Find("a"));
    EXPECT_TRUE(GameObject::Find("b"));
}

TEST_F(SceneTest, UnknownOrMalformedScenesAreRefusedWithAnError) {
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Scene 'Nowhere' couldn't be loaded"));
    resources.Write("scenes/Broken.json", "{ not json");
    EXPECT_FALSE(SceneManager::LoadScene("Broken"));
    // Scene names also select files, so a name that climbs out of the scenes folder must be
    // refused.
    EXPECT_FALSE(SceneManager::LoadScene("../../etc/passwd"));
    EXPECT_FALSE(SceneManager::LoadScene(""));
    // An index is looked up in the build list; this test sets none, so 7 names no scene.
    EXPECT_FALSE(SceneManager::LoadScene(7));
    // None of the refused loads may leave a half-set active scene behind.
    EXPECT_FALSE(SceneManager::GetActiveScene().IsValid());
}

TEST_F(SceneTest, ScenesAreReadFromTheScenesFolder) {
    resources.Write(
        "scenes/Disk.json",
        R"({"objects":[{"name":"FromDisk","rotation":[0,0.70710678,0,0.70710678],"components":[{"type":"Light","fields":{"color":[1,0,0],"type":"Point"}}]}]})");
    // Nothing was registered under this name, so the load falls back to scenes/Disk.json.
    ASSERT_TRUE(SceneManager::LoadScene("Disk"));
    Ref<GameObject> g = GameObject::Find("FromDisk");
    ASSERT_TRUE(g);
    // The four numbers are in x, y, z, w order. A y and w of 0.7071 are the sine and cosine of 45
    // degrees, half of the 90 degree turn. The values are rounded, hence the approximate
    // comparison.
    EXPECT_TRUE(Quaternion::Approximately(g->GetTransform()->GetRotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(g->GetComponent<Light>()->GetColor(), Color::red());
    EXPECT_EQ(g->GetComponent<Light>()->GetType(), LightType::Point);
}

TEST_F(SceneTest, InstantiateMakesADeepCopyThatWakesOnItsOwn) {
    Ref<GameObject> tmpl = ObjectDocument::BuildTemplate(json::parse(R"J({
        "name": "Prefab", "layer": 3, "tag": "Enemy", "position": [1, 2, 3],
        "components": [ { "type": "Finder", "fields": { "target": "Prefab(Clone)" } },
                        { "type": "Camera", "fields": { "fieldOfView": 30 } } ],
        "children": [ { "name": "Child", "active": false, "components": [ { "type": "Finder" } ] } ] })J"),
                                                         "test");
    ASSERT_TRUE(tmpl);
    EXPECT_TRUE(tmpl->IsTemplate());
    EXPECT_EQ(g_events.size(), 0u);  // templates never wake
    EXPECT_FALSE(GameObject::Find("Prefab"));
    EXPECT_TRUE(tmpl->GetComponentInChildren<Finder>());  // templates answer by their own flags

    Ref<GameObject> parent = GameObject::Create("parent");
    // Places the parent so that local and world values differ: (10, 0, 0) plus the template's (1,
    // 2, 3) gives (11, 2, 3).
    parent->GetTransform()->SetPosition({10, 0, 0});
    Ref<GameObject> copy = GameObject::Instantiate(tmpl, parent->GetTransform());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), "Prefab(Clone)");
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_EQ(copy->GetLayer(), 3);
    EXPECT_EQ(copy->GetTag(), "Enemy");
    EXPECT_EQ(copy->GetTransform()->GetPosition(), Vector3(11, 2, 3));  // local values kept under the parent
    EXPECT_FLOAT_EQ(copy->GetComponent<Camera>()->GetFieldOfView(), 30);
    Ref<Finder> f = copy->GetComponent<Finder>();
    ASSERT_TRUE(f);
    // The target is "Prefab(Clone)", so the copy must also have its new name and its target field
    // before Awake runs.
    EXPECT_TRUE(f->found);  // it could find itself: awake after the copy was complete
    Transform* child = copy->GetTransform()->Find("Child");
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->GetGameObject()->GetActiveSelf());
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake:Prefab(Clone)"}));  // the inactive child did not wake

    // A copy of a scene object is independent of it.
    Ref<GameObject> second = GameObject::Instantiate(copy);
    second->GetComponent<Camera>()->SetFieldOfView(90);
    EXPECT_FLOAT_EQ(copy->GetComponent<Camera>()->GetFieldOfView(), 30);
    // The suffix is added to whatever name the source has, so copying a copy repeats it.
    EXPECT_EQ(second->GetName(), "Prefab(Clone)(Clone)");
    // The source's local position is (1, 2, 3) under its parent. Without a parent the new object
    // takes the world position instead, so it appears in the same place.
    EXPECT_EQ(second->GetTransform()->GetPosition(), Vector3(11, 2, 3));  // a root copy keeps the world place
    GameObject::DestroyImmediate(copy);
    EXPECT_TRUE(second);
    // DestroyImmediate needs no Step, so the reference is already dead here. Instantiate answers
    // with null and an error in the log.
    EXPECT_FALSE(GameObject::Instantiate(copy));
    EXPECT_TRUE(log.Contains(LogType::Error, "Instantiate"));
}

TEST_F(SceneTest, ResourcesLoadTemplatesAndTextWithTheExtensionSearch) {
    resources.Write("txt/data_game.txt", "{\"a\":1}");
    resources.Write("txt/data_game.json", "second");
    // The length is given because the data begins with a zero byte; as a plain C string it would
    // be empty.
    resources.Write("bin/blob.bytes", std::string("\0\1\2", 3));
    resources.Write("luaScript/main.lua", "\xEF\xBB\xBFprint(1)");
    resources.Write("plain", "no extension");
    resources.Write("ui/view.json", R"({"name":"view","components":[{"type":"Finder"}]})");

    EXPECT_EQ(Resources::Load<TextAsset>("txt/data_game")->GetText(), "{\"a\":1}");  // .txt before .json
    EXPECT_EQ(Resources::Load<TextAsset>("bin/blob")->GetBytes(), std::string("\0\1\2", 3));
    Ref<TextAsset> lua = Resources::Load<TextAsset>("luaScript/main");
    EXPECT_EQ(lua->GetText(), "print(1)");  // byte-order mark dropped from the text
    // The bytes stay as stored: 3 for the mark and 8 for print(1) make 11.
    EXPECT_EQ(lua->GetBytes().size(), 11u);
    // The name is the last part of the path, without folder or extension.
    EXPECT_EQ(lua->GetName(), "main");
    EXPECT_EQ(Resources::Load<TextAsset>("plain")->GetText(), "no extension");
    EXPECT_FALSE(Resources::Load<TextAsset>("missing"));
    // This and the next two lookups cover a leading "..", an absolute path and a ".." hidden
    // behind an existing folder.
    EXPECT_FALSE(Resources::Load<TextAsset>("../escape"));
    EXPECT_FALSE(Resources::Load<TextAsset>("/etc/hostname"));
    EXPECT_FALSE(Resources::Load<TextAsset>("txt/../../x"));

    Resources::Register("txt/data_game.txt", "memory first");
    // Text registered in memory wins over the file of the same name. The same path was loaded
    // earlier in this test, so that result must not be served again.
    EXPECT_EQ(Resources::Load<TextAsset>("txt/data_game")->GetText(), "memory first");

    Ref<GameObject> view = Resources::Load<GameObject>("ui/view");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsTemplate());
    EXPECT_TRUE(view->GetComponent<Finder>());
    // The file exists and loaded as text above, so the refusal is due to its content.
    EXPECT_FALSE(Resources::Load<GameObject>("plain"));  // not a document
}

// Clear flags and light types read by name or number; a copy keeps them and
// the declared fields alike.
TEST_F(SceneTest, CameraAndLightFieldsByNameSurviveACopy) {
    RegisterEngineComponents();
    Ref<GameObject> t = ObjectDocument::BuildTemplate(json::parse(R"({ "name": "rig", "components": [
        { "type": "Camera", "fields": { "clearFlags": "Depth", "fieldOfView": 30, "cullingMask": ["UI"] } },
        { "type": "Light", "fields": { "type": "Point", "range": 4, "shadows": 2 } } ],
      "children": [ { "name": "bad", "components": [
        { "type": "Camera", "fields": { "clearFlags": 0 } },
        { "type": "Light", "fields": { "type": "Area" } } ] } ] })"),
                                                      "test");
    ASSERT_TRUE(t);
    GameObject* bad = t->GetTransform()->Find("bad")->GetGameObject();
    // The 0 and the name Area given in the document are not taken over: the camera ends up as
    // Skybox and the light as Directional.
    EXPECT_EQ(bad->GetComponent<Camera>()->GetClearFlags(), CameraClearFlags::Skybox);
    EXPECT_EQ(bad->GetComponent<Light>()->GetType(), LightType::Directional);

    Ref<GameObject> copy = GameObject::Instantiate(t.get(), nullptr);
    ASSERT_TRUE(copy);
    Ref<Camera> cam = copy->GetComponent<Camera>();
    EXPECT_EQ(cam->GetClearFlags(), CameraClearFlags::Depth);
    EXPECT_EQ(cam->GetFieldOfView(), 30);
    // The list sets the mask as a whole: naming only UI leaves just bit 5, which is 32.
    EXPECT_EQ(cam->GetCullingMask(), 1 << 5);
    Ref<Light> light = copy->GetComponent<Light>();
    EXPECT_EQ(light->GetType(), LightType::Point);
    EXPECT_EQ(light->GetRange(), 4);
    // The document gives shadows as the number 2, which reads as Soft and survives the copy.
    EXPECT_EQ(light->GetShadows(), LightShadows::Soft);
}
