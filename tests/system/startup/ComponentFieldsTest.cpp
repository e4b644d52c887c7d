// Every registered component type, field by field: a value other than the
// default loads from a document and survives Instantiate (views are copies
// of their templates, so a field that does not copy is lost in every view).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/BundleRefs.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/ObjectDocument.h"
#include "support/SystemState.h"
#include "system/startup/StartupComponents.h"

namespace {

using engine::ComponentRegistry;
using engine::ComponentType;
using engine::FieldInfo;
using engine::FieldKind;
using json = nlohmann::json;

// A value of the field's kind that differs from `current` and keeps to the
// field's rules; null when the kind has no such value here.
json Sample(const FieldInfo& f, FieldKind kind, const json& current) {
    const auto& r = *f.rules;
    switch (kind) {
        case FieldKind::Bool:
            return !current.get<bool>();
        case FieldKind::Int:
        case FieldKind::Mask: {
            const long long cur = current.get<long long>();
            const long long up = cur + 1;
            if (!r.max || static_cast<double>(up) <= *r.max) return up;
            return cur - 1;
        }
        case FieldKind::Float: {
            const double cur = current.get<double>();
            if (r.min && r.max) {
                const double mid = (*r.min + *r.max) / 2;
                return mid != cur ? mid : *r.min + (*r.max - *r.min) / 4;
            }
            return cur + 0.75;
        }
        case FieldKind::Enum:
            return f.enumCount > 1 ? json((current.get<int>() + 1) % f.enumCount) : json();
        case FieldKind::String:
            return current.get<std::string>() + "_sample";
        case FieldKind::Vector2:
            return json::array({1.5, -2.5});
        case FieldKind::Vector3:
            return json::array({1.5, -2.5, 3.25});
        case FieldKind::Vector4:
            return json::array({1.5, -2.5, 3.25, 0.5});
        case FieldKind::Rotation:
            return json::array({0.0, 0.6, 0.0, 0.8});
        case FieldKind::Color:
            return json::array({0.25, 0.5, 0.75, 0.5});
        case FieldKind::Rect:
            return json::array({1.0, 2.0, 30.0, 40.0});
        default:
            return json();
    }
}

class ComponentFields : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        RegisterStartupComponents();
    }

    // A template: the component on "root", a spare child for references
    // (with a tween on it, for fields that take any kind of tween).
    engine::Ref<engine::GameObject> Template(const std::string& type) {
        return engine::ObjectDocument::BuildTemplate(
            json{{"name", "root"},
                 {"components", json::array({{{"type", type}}})},
                 {"children",
                  json::array({{{"name", "spare"}, {"components", json::array({{{"type", "PositionTween"}}})}}})}},
            "fields test");
    }

    static engine::Component* Find(engine::GameObject& go, const ComponentType* t) {
        for (auto& c : go.GetComponents<engine::Component>())
            if (c->GetComponentType() == t) return c.get();
        return nullptr;
    }

    // Sets the field to a non-default value; false when this kind cannot be sampled.
    static bool SetSample(const FieldInfo& f, engine::Component& c, engine::GameObject& spare) {
        if (f.kind == FieldKind::Reference || (f.kind == FieldKind::List && f.element == FieldKind::Reference)) {
            engine::Ref<engine::Object> target = f.sampleTarget ? f.sampleTarget(spare) : nullptr;
            if (!target) return false;
            engine::BundleRefs::Scope::Objects none, local{{1, target.get()}};
            engine::BundleRefs::Scope scope(none, local);
            const json ref = {{"ref", 1}};
            return f.load(c, f.kind == FieldKind::List ? json::array({ref}) : ref);
        }
        if (f.kind == FieldKind::List) {
            const json e = Sample(f, f.element, f.element == FieldKind::String ? json("") : json(0));
            return !e.is_null() && f.load(c, json::array({e, e}));
        }
        const json v = Sample(f, f.kind, f.save(c));
        return !v.is_null() && f.load(c, v);
    }
};

TEST_F(ComponentFields, EveryDeclaredFieldLoadsAndSurvivesACopy) {
    int types = 0, fields = 0;
    for (const std::string& name : ComponentRegistry::RegisteredNames()) {
        const ComponentType* t = ComponentRegistry::Find(name);
        if (!t->create || t->fields.empty()) continue;
        SCOPED_TRACE(name);
        engine::Ref<engine::GameObject> root = Template(name);
        engine::Component* c = Find(*root, t);
        ASSERT_NE(c, nullptr);
        engine::GameObject& spare = *root->GetTransform()->Find("spare")->GetGameObject();
        for (const FieldInfo& f : t->fields) {
            if (f.kind == FieldKind::Custom) continue;
            SCOPED_TRACE(f.name);
            const json before = f.save(*c);
            ASSERT_TRUE(SetSample(f, *c, spare)) << "no non-default value loads";
            EXPECT_NE(f.save(*c), before) << "the loaded value did not change the field";
            ++fields;
        }
        engine::Ref<engine::GameObject> holder =
            engine::ObjectDocument::BuildTemplate(json{{"name", "holder"}}, "fields test");
        engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(root.get(), holder->GetTransform());
        ASSERT_TRUE(copy);
        engine::Component* cc = Find(*copy, t);
        ASSERT_NE(cc, nullptr);
        for (const FieldInfo& f : t->fields) {
            if (f.kind == FieldKind::Custom) continue;
            // References into the tree name the copy's own objects (same path).
            EXPECT_EQ(f.save(*cc), f.save(*c)) << name << "." << f.name << " is not copied";
        }
        ++types;
    }
    EXPECT_GT(types, 0);
}

// A document sets each field by its name; the saved form reads back the same.
TEST_F(ComponentFields, EveryPlainFieldReadsBackFromItsSavedForm) {
    for (const std::string& name : ComponentRegistry::RegisteredNames()) {
        const ComponentType* t = ComponentRegistry::Find(name);
        if (!t->create || t->fields.empty()) continue;
        SCOPED_TRACE(name);
        engine::Ref<engine::GameObject> src = Template(name);
        engine::Component* c = Find(*src, t);
        json fields = json::object();
        for (const FieldInfo& f : t->fields) {
            if (f.kind == FieldKind::Custom || f.kind == FieldKind::Reference ||
                (f.kind == FieldKind::List && f.element == FieldKind::Reference))
                continue;
            ASSERT_TRUE(SetSample(f, *c, *src->GetTransform()->Find("spare")->GetGameObject())) << f.name;
            fields[f.name] = f.save(*c);
        }
        if (fields.empty()) continue;
        engine::Ref<engine::GameObject> loaded = engine::ObjectDocument::BuildTemplate(
            json{{"name", "root"}, {"components", json::array({{{"type", name}, {"fields", fields}}})}}, "fields test");
        engine::Component* lc = Find(*loaded, t);
        ASSERT_NE(lc, nullptr);
        for (const auto& [field, value] : fields.items())
            EXPECT_EQ(t->FindField(field)->save(*lc), value) << name << "." << field << " does not load";
    }
    EXPECT_EQ(log.Count(engine::LogType::Warning, "not set"), 0) << log.Dump();
}

// The destroy path tells objects apart by their kind, not their dynamic
// type: both must agree for every type a document can name, and for the
// object and its Transform.
TEST_F(ComponentFields, EveryRegisteredTypeReportsTheKindOfItsDynamicType) {
    using engine::ObjectKind;
    auto kindOf = [](engine::Object& o) {
        if (dynamic_cast<engine::GameObject*>(&o)) return ObjectKind::GameObject;
        if (dynamic_cast<engine::Transform*>(&o)) return ObjectKind::Transform;
        if (dynamic_cast<engine::Component*>(&o)) return ObjectKind::Component;
        return ObjectKind::Plain;
    };
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("kinds");
    EXPECT_EQ(go->GetKind(), ObjectKind::GameObject);
    EXPECT_EQ(go->GetTransform()->GetKind(), ObjectKind::Transform);
    EXPECT_TRUE(go->GetTransform()->IsComponent());
    EXPECT_FALSE(go->IsComponent());
    int types = 0;
    for (const std::string& name : ComponentRegistry::RegisteredNames()) {
        const ComponentType* t = ComponentRegistry::Find(name);
        if (!t->create) continue;
        SCOPED_TRACE(name);
        engine::Ref<engine::Component> c(t->create());
        EXPECT_EQ(c->GetKind(), kindOf(*c));
        EXPECT_TRUE(c->IsComponent());
        ++types;
    }
    EXPECT_GT(types, 20);
    engine::Ref<engine::Object> plain = engine::MakeRef<engine::Object>("plain");
    EXPECT_EQ(plain->GetKind(), ObjectKind::Plain);
    EXPECT_FALSE(plain->IsComponent());
}

}  // namespace
