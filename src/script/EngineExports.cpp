// The binding layer's own export list: the engine's objects, components and
// value types, its clock and application, as the scripts see them.

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/Screen.h"
#include "engine/SwitchableComponent.h"
#include "engine/TextMesh.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "script/Class.h"
#include "script/LuaServer.h"
#include "engine/RaycastHit.h"

#include <cstdio>
#include <string>

namespace script {

namespace {

using namespace engine;

// Returns the first component whose reported type name equals typeName, in the order
// GetAllComponents lists them. The comparison is exact and case-sensitive and does not climb to
// base classes: where a component reports "Camera", asking for "SwitchableComponent" does not find
// it. The GetComponent methods of GameObject and Component both end here.
Ref<Component> FindComponent(const GameObject& go, std::string_view typeName) {
    for (const Ref<Component>& c : go.GetAllComponents()) {
        // The reference is tested first, because an empty entry in the list has no type name to
        // read.
        if (c && c->GetTypeName() == typeName) return c;
    }
    // No match gives an empty reference and not an error, so the caller has to test the result.
    return nullptr;
}

// Shared by the __tostring handlers of the vectors and of Rect. c and d default to 0 so that types
// with two or three components can call it too: surplus arguments are ignored by the formatter,
// but a format with more than four conversions would read arguments that are not there. For
// example, "(%.2f, %.2f)" with 1 and 2.5 gives "(1.00, 2.50)".
std::string Fmt(const char* fmt, float a, float b, float c = 0, float d = 0) {
    char buf[96];
    // The size bounds the write: text beyond 95 characters is cut and the terminating zero still
    // fits, so the return below reads a complete C string.
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

// The destroy functions and DontDestroyOnLoad hang on Object but forward to GameObject's static
// functions. They take an Object pointer, so a component can be passed as well as a game object.
// Destroy's delay falls back to 0 when the script leaves it out.
void RegisterObject(lua_State* L) {
    Class<Object>(L, "Object")
        .Property("name", &Object::GetName, [](Object& o, std::string n) { o.SetName(std::move(n)); })
        .Method("GetInstanceID", &Object::GetInstanceID)
        .StaticMethod(
            "Destroy", [](Object* o, float delay) { GameObject::Destroy(o, delay); }, Defaults(0.0f))
        .StaticMethod("DestroyImmediate", [](Object* o) { GameObject::DestroyImmediate(o); })
        .StaticMethod("DontDestroyOnLoad", [](Object* o) { GameObject::DontDestroyOnLoad(o); })
        // A handle whose object is destroyed still is a (truthy) userdata.
        .RawStaticMethod("IsNull", [](lua_State* S) -> int {
            ObjectBox* box = ToBox(S, 1);
            // Nil or a missing argument counts as null, and so does a box whose object is gone.
            // Everything else answers false: a live object, and also a value for which ToBox gives
            // no box. The box pointer has to be tested before Alive is called on it.
            lua_pushboolean(S, lua_isnoneornil(S, 1) || (box && !box->Alive()));
            return 1;
        });
}

void RegisterGameObject(lua_State* L) {
    // The constructor takes an optional name so that a script can leave it out. Only an absent
    // name is replaced by "New Game Object"; an empty string is a name and is passed on as it is.
    Class<GameObject>(L, "GameObject")
        .Base<Object>()
        .Constructor(
            [](std::optional<std::string> name) { return GameObject::Create(name.value_or("New Game Object")); })
        .StaticMethod("Find", [](std::string_view name) { return GameObject::Find(name); })
        .StaticMethod(
            "Instantiate",
            [](GameObject* original, Transform* parent) {
                // A null original yields an empty reference here and never reaches
                // GameObject::Instantiate. Both arms have to be of type Ref<GameObject> for the
                // lambda to have one return type. The parent is null when left out.
                return original ? GameObject::Instantiate(original, parent) : Ref<GameObject>();
            },
            Defaults(static_cast<Transform*>(nullptr)))
        .Property("transform", [](const GameObject& g) { return Ref<Transform>(g.GetTransform()); })
        .Property("activeSelf", &GameObject::GetActiveSelf)
        .Property("activeInHierarchy", &GameObject::IsActiveInHierarchy)
        .Property("layer", &GameObject::GetLayer, &GameObject::SetLayer)
        .Property("tag", &GameObject::GetTag, [](GameObject& g, std::string t) { g.SetTag(std::move(t)); })
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", &GameObject::CompareTag)
        .Method("AddComponent", [](GameObject& g, std::string_view type) { return g.AddComponent(type); })
        .Method("GetComponent", [](const GameObject& g, std::string_view type) { return FindComponent(g, type); });
}

void RegisterComponent(lua_State* L) {
    // gameObject and transform are wrapped in a Ref before they are handed to the script, as are
    // the Transform results further down that start as plain pointers. Neither has a setter, so a
    // script cannot move a component to another object through them.
    Class<Component>(L, "Component")
        .Base<Object>()
        .Property("gameObject", [](const Component& c) { return Ref<GameObject>(c.GetGameObject()); })
        .Property("transform", [](const Component& c) { return Ref<Transform>(c.GetTransform()); })
        .Method("GetComponent", [](const Component& c, std::string_view type) {
            // A component without a game object has no siblings to search, so it answers with an
            // empty reference, the same result as a failed search.
            return c.GetGameObject() ? FindComponent(*c.GetGameObject(), type) : Ref<Component>();
        });
    // Registered in this function, ahead of Camera and MeshRenderer, which name it as their base
    // and take enabled from it. Transform and TextMesh derive from Component directly and so get
    // no enabled property.
    Class<SwitchableComponent>(L, "SwitchableComponent")
        .Base<Component>()
        .Property("enabled", &SwitchableComponent::GetEnabled, &SwitchableComponent::SetEnabled);
}

void RegisterTransform(lua_State* L) {
    // Lambdas stand where the C++ call leaves an argument to its default or picks one overload,
    // which a bare member pointer cannot express: the parent setter, LookAt, Translate and Rotate.
    // SetParent gives scripts the second argument too, true when left out. GetChild passes its
    // index on unchanged, with no shift from Lua's habit of counting from 1. Properties with a
    // getter alone, such as right, up and lossyScale, are read-only, while forward can be set.
    Class<Transform>(L, "Transform")
        .Base<Component>()
        .Property("position", &Transform::GetPosition, &Transform::SetPosition)
        .Property("localPosition", &Transform::GetLocalPosition, &Transform::SetLocalPosition)
        .Property("rotation", &Transform::GetRotation, &Transform::SetRotation)
        .Property("localRotation", &Transform::GetLocalRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::GetLocalScale, &Transform::SetLocalScale)
        .Property("eulerAngles", &Transform::GetEulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::GetLocalEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("lossyScale", &Transform::GetLossyScale)
        .Property("forward", &Transform::GetForward, &Transform::SetForward)
        .Property("right", &Transform::GetRight)
        .Property("up", &Transform::GetUp)
        .Property(
            "parent", [](const Transform& t) { return Ref<Transform>(t.GetParent()); },
            [](Transform& t, Transform* p) { t.SetParent(p); })
        .Property("childCount", &Transform::GetChildCount)
        .Method(
            "SetParent", [](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); }, Defaults(true))
        .Method("GetChild", [](const Transform& t, int i) { return Ref<Transform>(t.GetChild(i)); })
        .Method("Find", [](const Transform& t, std::string_view path) { return Ref<Transform>(t.Find(path)); })
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("LookAt", [](Transform& t, Vector3 p) { t.LookAt(p); })
        .Method("Translate", [](Transform& t, Vector3 v) { t.Translate(v); })
        .Method("Rotate", [](Transform& t, Vector3 e) { t.Rotate(e); })
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("TransformDirection", &Transform::TransformDirection);
}

// Registers the value types. Their operators take operands by value and return a new value, so an
// expression does not alter the operands. Lua looks for an operator handler on the left operand
// first and then on the right, and passes both in the order written. That is why a handler may
// need one entry per operand order.
void RegisterVectors(lua_State* L) {
    // With x = 3 alone the constructor gives (3, 0), since the defaults fill the trailing
    // arguments. The two __mul entries cover v * 2, which arrives as vector and number, and 2 * v,
    // which arrives as number and vector. Lua passes a second operand to __unm as well; the
    // optional parameter accepts and ignores it. Lua calls __eq only for two distinct objects, so
    // comparing with nil is false without reaching it, and table keys still go by identity.
    Class<Vector2>(L, "Vector2")
        .Constructor([](float x, float y) { return Vector2(x, y); }, Defaults(0.0f, 0.0f))
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .Property("magnitude", &Vector2::magnitude)
        .Property("sqrMagnitude", &Vector2::sqrMagnitude)
        .Property("normalized", &Vector2::normalized)
        .StaticProperty("zero", &Vector2::zero)
        .StaticProperty("one", &Vector2::one)
        .StaticProperty("up", &Vector2::up)
        .StaticProperty("right", &Vector2::right)
        .StaticMethod("Dot", &Vector2::Dot)
        .StaticMethod("Distance", &Vector2::Distance)
        .StaticMethod("Lerp", &Vector2::Lerp)
        .MetaMethod("__add", [](Vector2 a, Vector2 b) { return a + b; })
        .MetaMethod("__sub", [](Vector2 a, Vector2 b) { return a - b; })
        .MetaMethod("__mul", [](Vector2 a, float d) { return a * d; })
        .MetaMethod("__mul", [](float d, Vector2 a) { return a * d; })
        .MetaMethod("__div", [](Vector2 a, float d) { return a / d; })
        .MetaMethod("__unm", [](Vector2 a, const std::optional<Vector2>&) { return -a; })
        .MetaMethod("__eq", [](Vector2 a, Vector2 b) { return a == b; })
        .MetaMethod("__tostring", [](Vector2 a) { return Fmt("(%.2f, %.2f)", a.x, a.y); });
    // Set takes the vector by reference and assigns through it, so the script's own object changes
    // and every holder of that object sees the new value. It has no defaults: all three numbers
    // are required. The operators below follow the same pattern as those of Vector2.
    Class<Vector3>(L, "Vector3")
        .Constructor([](float x, float y, float z) { return Vector3(x, y, z); }, Defaults(0.0f, 0.0f, 0.0f))
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .Property("magnitude", &Vector3::magnitude)
        .Property("sqrMagnitude", &Vector3::sqrMagnitude)
        .Property("normalized", &Vector3::normalized)
        .Method("Normalize", &Vector3::Normalize)
        .Method("Set", [](Vector3& v, float x, float y, float z) { v = Vector3(x, y, z); })
        .StaticProperty("zero", &Vector3::zero)
        .StaticProperty("one", &Vector3::one)
        .StaticProperty("up", &Vector3::up)
        .StaticProperty("down", &Vector3::down)
        .StaticProperty("left", &Vector3::left)
        .StaticProperty("right", &Vector3::right)
        .StaticProperty("forward", &Vector3::forward)
        .StaticProperty("back", &Vector3::back)
        .StaticMethod("Dot", &Vector3::Dot)
        .StaticMethod("Cross", &Vector3::Cross)
        .StaticMethod("Distance", &Vector3::Distance)
        .StaticMethod("Lerp", &Vector3::Lerp)
        .StaticMethod("MoveTowards", &Vector3::MoveTowards)
        .StaticMethod("Angle", &Vector3::Angle)
        .StaticMethod("Scale", &Vector3::Scale)
        .MetaMethod("__add", [](Vector3 a, Vector3 b) { return a + b; })
        .MetaMethod("__sub", [](Vector3 a, Vector3 b) { return a - b; })
        .MetaMethod("__mul", [](Vector3 a, float d) { return a * d; })
        .MetaMethod("__mul", [](float d, Vector3 a) { return a * d; })
        .MetaMethod("__div", [](Vector3 a, float d) { return a / d; })
        .MetaMethod("__unm", [](Vector3 a, const std::optional<Vector3>&) { return -a; })
        .MetaMethod("__eq", [](Vector3 a, Vector3 b) { return a == b; })
        .MetaMethod("__tostring", [](Vector3 a) { return Fmt("(%.2f, %.2f, %.2f)", a.x, a.y, a.z); });
    // Equality here goes through Approximately with a tolerance of 1e-5, while Vector2 and Vector3
    // use their own == operator. Multiplication is registered with the number on the right, as in
    // v * 2.
    Class<Vector4>(L, "Vector4")
        .Constructor([](float x, float y, float z, float w) { return Vector4(x, y, z, w); },
                     Defaults(0.0f, 0.0f, 0.0f, 0.0f))
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Property("magnitude", &Vector4::magnitude)
        .StaticProperty("zero", &Vector4::zero)
        .StaticProperty("one", &Vector4::one)
        .MetaMethod("__add", [](Vector4 a, Vector4 b) { return a + b; })
        .MetaMethod("__sub", [](Vector4 a, Vector4 b) { return a - b; })
        .MetaMethod("__mul", [](Vector4 a, float d) { return a * d; })
        .MetaMethod("__eq", [](Vector4 a, Vector4 b) { return Vector4::Approximately(a, b, 1e-5f); })
        .MetaMethod("__tostring", [](Vector4 a) { return Fmt("(%.2f, %.2f, %.2f, %.2f)", a.x, a.y, a.z, a.w); });
    // w defaults to 1 and the rest to 0, so a quaternion made without arguments is the identity
    // rotation and not an all-zero one. Euler is registered twice, for three separate angles and
    // for one Vector3. The two __mul entries differ in the right operand: a quaternion combines
    // rotations, a vector is rotated. The quaternion has to stand on the left, where Lua finds
    // this handler before that of Vector3.
    Class<Quaternion>(L, "Quaternion")
        .Constructor([](float x, float y, float z, float w) { return Quaternion(x, y, z, w); },
                     Defaults(0.0f, 0.0f, 0.0f, 1.0f))
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .Property("eulerAngles", &Quaternion::eulerAngles)
        .StaticProperty("identity", &Quaternion::identity)
        .StaticMethod("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
        .StaticMethod("Euler", [](Vector3 e) { return Quaternion::Euler(e); })
        .StaticMethod("AngleAxis", &Quaternion::AngleAxis)
        .StaticMethod("LookRotation", [](Vector3 f) { return Quaternion::LookRotation(f); })
        .StaticMethod("Slerp", &Quaternion::Slerp)
        .StaticMethod("Lerp", &Quaternion::Lerp)
        .StaticMethod("Inverse", &Quaternion::Inverse)
        .StaticMethod("Angle", &Quaternion::Angle)
        .MetaMethod("__mul", [](Quaternion a, Quaternion b) { return a * b; })
        .MetaMethod("__mul", [](Quaternion q, Vector3 v) { return q * v; })
        .MetaMethod("__eq", [](Quaternion a, Quaternion b) { return a == b; });
    // Alpha defaults to 1 and the channels to 0, so no arguments give opaque black and r = 1 alone
    // gives opaque red. The right operand of __mul selects the overload: a number scales the
    // color, another color multiplies with it.
    Class<Color>(L, "Color")
        .Constructor([](float r, float g, float b, float a) { return Color(r, g, b, a); },
                     Defaults(0.0f, 0.0f, 0.0f, 1.0f))
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .StaticProperty("white", &Color::white)
        .StaticProperty("black", &Color::black)
        .StaticProperty("red", &Color::red)
        .StaticProperty("green", &Color::green)
        .StaticProperty("blue", &Color::blue)
        .StaticProperty("clear", &Color::clear)
        .StaticMethod("Lerp", &Color::Lerp)
        .MetaMethod("__mul", [](Color a, float d) { return a * d; })
        .MetaMethod("__mul", [](Color a, Color b) { return a * b; })
        .MetaMethod("__eq", [](Color a, Color b) { return a == b; });
}

void RegisterRaycastHit(lua_State* L) {
    // The hit object and its transform are exposed as getters without setters, unlike point,
    // normal and distance, which are bound as fields. The gameObject lambda returns a copy of the
    // reference, so the script's result does not point into the RaycastHit.
    Class<RaycastHit>(L, "RaycastHit")
        .Constructor<>()
        .Field("point", &RaycastHit::point)
        .Field("normal", &RaycastHit::normal)
        .Field("distance", &RaycastHit::distance)
        .Property("gameObject", [](const RaycastHit& h) { return h.gameObject; })
        .Property("transform", [](const RaycastHit& h) {
            // A hit without a game object gives an empty reference. The transform is not stored in
            // the hit but asked of the object at each read.
            return Ref<Transform>(h.gameObject ? h.gameObject->GetTransform() : nullptr);
        });
}

void RegisterTimeAndApplication(lua_State* L) {
    // No constructor is registered, as everything here is static and read from the class itself.
    // timeScale is the one value with a setter; the clocks and the frame count are read-only.
    Class<Time>(L, "Time")
        .StaticProperty("deltaTime", &Time::GetDeltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::GetUnscaledDeltaTime)
        .StaticProperty("time", &Time::GetTime)
        .StaticProperty("unscaledTime", &Time::GetUnscaledTime)
        .StaticProperty("realtimeSinceStartup", &Time::GetRealtimeSinceStartup)
        .StaticProperty("frameCount", &Time::GetFrameCount)
        .StaticProperty("timeScale", &Time::GetTimeScale, &Time::SetTimeScale);
    // Scripts get names for the values listed here and no others, so a further platform needs its
    // own Value line.
    Enum<RuntimePlatform>(L, "RuntimePlatform")
        .Value("Android", RuntimePlatform::Android)
        .Value("IPhonePlayer", RuntimePlatform::IPhonePlayer)
        .Value("WindowsPlayer", RuntimePlatform::WindowsPlayer)
        .Value("WindowsEditor", RuntimePlatform::WindowsEditor);
    // Quit is wrapped in a lambda without parameters or result, so scripts call it with nothing
    // and get nothing back.
    Class<Application>(L, "Application")
        .StaticProperty("platform", &Application::GetPlatform)
        .StaticProperty("isEditor", &Application::IsEditor)
        .StaticProperty("isMobilePlatform", &Application::IsMobilePlatform)
        .StaticMethod("Quit", [] { Application::Quit(); });
}

void RegisterRect(lua_State* L) {
    // The four fields are the writable state. The edges, center and size have getters only, so a
    // script moves or resizes a rectangle through x, y, width and height. The Contains lambda
    // settles on the form that takes a Vector2.
    Class<Rect>(L, "Rect")
        .Constructor([](float x, float y, float w, float h) { return Rect(x, y, w, h); },
                     Defaults(0.0f, 0.0f, 0.0f, 0.0f))
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Property("xMin", &Rect::xMin)
        .Property("yMin", &Rect::yMin)
        .Property("xMax", &Rect::xMax)
        .Property("yMax", &Rect::yMax)
        .Property("center", &Rect::center)
        .Property("size", &Rect::size)
        .StaticMethod("MinMaxRect", &Rect::MinMaxRect)
        .Method("Contains", [](const Rect& r, Vector2 p) { return r.Contains(p); })
        .Method("Overlaps", &Rect::Overlaps)
        .MetaMethod("__eq", [](Rect a, Rect b) { return a == b; })
        .MetaMethod("__tostring", [](Rect r) {
            // The labels use 25 of the 95 characters Fmt can hold, which leaves 70 for four
            // numbers, about 17 each. A rectangle of 0, 0, 100, 50 prints as "(x:0.00, y:0.00,
            // width:100.00, height:50.00)", 44 characters. Longer labels would eat into that room.
            return Fmt("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height);
        });
}

void RegisterCameraAndScreen(lua_State* L) {
    // Camera reaches Object through SwitchableComponent and Component, so a cast to Object follows
    // three base links. The viewport is set through rect; the pixel sizes and aspect are
    // read-only.
    Class<Camera>(L, "Camera")
        .Base<SwitchableComponent>()
        .StaticProperty("main", &Camera::GetMain)
        .Property("depth", &Camera::GetDepth, &Camera::SetDepth)
        .Property("cullingMask", &Camera::GetCullingMask, &Camera::SetCullingMask)
        .Property("orthographic", &Camera::GetOrthographic, &Camera::SetOrthographic)
        .Property("orthographicSize", &Camera::GetOrthographicSize, &Camera::SetOrthographicSize)
        .Property("fieldOfView", &Camera::GetFieldOfView, &Camera::SetFieldOfView)
        .Property("nearClipPlane", &Camera::GetNearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::GetFarClipPlane, &Camera::SetFarClipPlane)
        .Property("rect", &Camera::GetRect, &Camera::SetRect)
        .Property("pixelRect", &Camera::GetPixelRect)
        .Property("pixelWidth", &Camera::GetPixelWidth)
        .Property("pixelHeight", &Camera::GetPixelHeight)
        .Property("aspect", &Camera::GetAspect)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint);
    // Static members only, as with Time. width and height have no setters; a script asks for
    // another size through SetResolution, which needs all three arguments because no defaults are
    // given.
    Class<Screen>(L, "Screen")
        .StaticProperty("width", &Screen::GetWidth)
        .StaticProperty("height", &Screen::GetHeight)
        .StaticProperty("dpi", &Screen::GetDpi)
        .StaticProperty("sleepTimeout", &Screen::GetSleepTimeout, &Screen::SetSleepTimeout)
        .StaticMethod("SetResolution", [](int w, int h, bool full) { Screen::SetResolution(w, h, full); });
}

void RegisterTextMesh(lua_State* L) {
    // The text setter takes an optional string so that assigning nil clears the text: an absent
    // value becomes an empty string before SetText sees it. The getter needs no such step.
    Class<TextMesh>(L, "TextMesh")
        .Base<Component>()
        .Property("text", &TextMesh::GetText,
                  [](TextMesh& t, std::optional<std::string> s) { t.SetText(s.value_or("")); })
        .Property("fontSize", &TextMesh::GetFontSize, &TextMesh::SetFontSize)
        .Property("characterSize", &TextMesh::GetCharacterSize, &TextMesh::SetCharacterSize)
        .Property("color", &TextMesh::GetColor, &TextMesh::SetColor)
        .Property("anchor", &TextMesh::GetAnchor, &TextMesh::SetAnchor)
        .Property("richText", &TextMesh::GetRichText, &TextMesh::SetRichText);
    // Adds no members of its own. Registering it with its base is what gives scripts enabled and
    // the members of Component and Object on a mesh renderer.
    Class<MeshRenderer>(L, "MeshRenderer").Base<SwitchableComponent>();
}

}  // namespace

// AudioExports.cpp, CurveExports.cpp
void RegisterAudio(lua_State* L);
// These declarations stand outside the unnamed namespace on purpose: inside it they would name
// functions local to this file, and the addresses taken below would not link to the definitions
// elsewhere.
void RegisterCurves(lua_State* L);

// Pairs a label with the function that registers the classes behind it. A label need not name
// everything: "Component" also brings SwitchableComponent, "Time, Application" also brings
// RuntimePlatform, and "Vector2..Color" covers Vector3, Vector4 and Quaternion as well.
BindList LuaServer::EngineBindList() {
    // Bases come before the classes that name them: Object before GameObject and Component, and
    // Component before Transform, Camera and TextMesh. Types used in signatures follow no such
    // order, as Transform precedes the Vector3 it takes. A new register function has no effect
    // through this list until it is entered here.
    return {
        {"Object", &RegisterObject},
        {"GameObject", &RegisterGameObject},
        {"Component", &RegisterComponent},
        {"Transform", &RegisterTransform},
        {"Vector2..Color", &RegisterVectors},
        {"RaycastHit", &RegisterRaycastHit},
        {"Time, Application", &RegisterTimeAndApplication},
        {"Rect", &RegisterRect},
        {"Camera, Screen", &RegisterCameraAndScreen},
        {"TextMesh, MeshRenderer", &RegisterTextMesh},
        {"AudioClip, AudioSource", &RegisterAudio},
        {"Keyframe, AnimationCurve", &RegisterCurves},
    };
}

}  // namespace script
