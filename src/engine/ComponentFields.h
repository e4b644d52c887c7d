#pragma once
// A component type's data, declared once beside the class, one line a field:
//
//   void UIWrapContent::DeclareFields(engine::Fields<UIWrapContent>& f) {
//       f.Field("itemSize", &UIWrapContent::itemSize)
//        .Field("cullContent", &UIWrapContent::cullContent);
//   }
//   void UIWidget::DeclareFields(engine::Fields<UIWidget>& f) {
//       f.Field("width", &UIWidget::mWidth, &UIWidget::SetWidth).Min(2)   // loaded through the setter
//        .Field("pivot", &UIWidget::mPivot);                              // bounds from the enum
//   }
//   void UILabel::DeclareFields(engine::Fields<UILabel>& f) { f.Base<UIWidget>().Field(...); }
//
// From that one list the registry loads fields from documents (scenes, views,
// bundle templates), Instantiate copies them and points references into the
// copied tree at the copies, and tools read and write them as JSON. The kind
// of a field comes from its member's type; an enum's bounds from the enum.
// A class writes CopyFrom only for state that is not a field.

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/BundleRefs.h"
#include "engine/Color.h"
#include "engine/ComponentRegistry.h"
#include "engine/EnumRange.h"
#include "engine/GameObject.h"
#include "engine/JsonFields.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace engine {

namespace field_detail {

using json = nlohmann::json;

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <typename M>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<M, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_enum_v<M>)
        return FieldKind::Enum;
    else if constexpr (std::is_integral_v<M>)
        return FieldKind::Int;
    else if constexpr (std::is_floating_point_v<M>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<M, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<M, Vector2>)
        return FieldKind::Vector2;
    else if constexpr (std::is_same_v<M, Vector3>)
        return FieldKind::Vector3;
    else if constexpr (std::is_same_v<M, Vector4>)
        return FieldKind::Vector4;
    else if constexpr (std::is_same_v<M, Quaternion>)
        return FieldKind::Rotation;
    else if constexpr (std::is_same_v<M, Color>)
        return FieldKind::Color;
    else if constexpr (std::is_same_v<M, Rect>)
        return FieldKind::Rect;
    else if constexpr (IsRef<M>::value)
        return FieldKind::Reference;
    else if constexpr (IsVector<M>::value)
        return FieldKind::List;
    else
        static_assert(sizeof(M) == 0, "this member type cannot be a declared field; use Custom");
}

// Plain values: read (false leaves `out` as it was) and write.
template <typename M>
bool ReadValue(const json& v, M& out) {
    if constexpr (std::is_same_v<M, bool>) {
        return JsonFields::ReadBool(v, out);
    } else if constexpr (std::is_enum_v<M>) {
        int i = 0;
        if (!JsonFields::ReadInt(v, i) || i < 0 || i >= EnumCount<M>()) return false;
        out = static_cast<M>(i);
        return true;
    } else if constexpr (std::is_integral_v<M>) {
        if (v.is_number_integer() || v.is_number_unsigned()) {
            if (v.is_number_unsigned()) {
                const auto u = v.get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<M>::max())) return false;
                out = static_cast<M>(u);
                return true;
            }
            const auto i = v.get<int64_t>();
            if (i < static_cast<int64_t>(std::numeric_limits<M>::min()) ||
                (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<M>::max())))
                return false;
            out = static_cast<M>(i);
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<M>) {
        float f = 0;
        if (!JsonFields::ReadFloat(v, f)) return false;
        out = static_cast<M>(f);
        return true;
    } else if constexpr (std::is_same_v<M, std::string>) {
        return JsonFields::ReadString(v, out);
    } else if constexpr (std::is_same_v<M, Vector2>) {
        return JsonFields::ReadVector2(v, out);
    } else if constexpr (std::is_same_v<M, Vector3>) {
        return JsonFields::ReadVector3(v, out);
    } else if constexpr (std::is_same_v<M, Vector4>) {
        return JsonFields::ReadVector4(v, out);
    } else if constexpr (std::is_same_v<M, Quaternion>) {
        return JsonFields::ReadRotation(v, out);
    } else if constexpr (std::is_same_v<M, Color>) {
        return JsonFields::ReadColor(v, out);
    } else if constexpr (std::is_same_v<M, Rect>) {
        return JsonFields::ReadRect(v, out);
    } else {
        static_assert(sizeof(M) == 0, "not a plain value");
    }
}

template <typename M>
json WriteValue(const M& m) {
    if constexpr (std::is_enum_v<M>)
        return static_cast<int>(m);
    else if constexpr (std::is_arithmetic_v<M> || std::is_same_v<M, std::string>)
        return m;
    else if constexpr (std::is_same_v<M, Vector2>)
        return json::array({m.x, m.y});
    else if constexpr (std::is_same_v<M, Vector3>)
        return json::array({m.x, m.y, m.z});
    else if constexpr (std::is_same_v<M, Vector4> || std::is_same_v<M, Quaternion>)
        return json::array({m.x, m.y, m.z, m.w});
    else if constexpr (std::is_same_v<M, Color>)
        return json::array({m.r, m.g, m.b, m.a});
    else if constexpr (std::is_same_v<M, Rect>)
        return json::array({m.x, m.y, m.width, m.height});
    else
        static_assert(sizeof(M) == 0, "not a plain value");
}

// References: {"ref": id} while a bundle builds, null for none.
enum class RefScope { Any, OwnTree };

bool InOwnTree(const Component& owner, const Object* target);
// How a reference reads in saved JSON: null, {"path": "../a/b"} for an object
// of the owner's tree (from the owner's object), {"object": name, "kind": kind}
// otherwise.
json SaveReference(const Component& owner, const Object* target);

template <typename X>
bool ReadReference(const Component& owner, const json& v, Ref<X>& out, RefScope scope) {
    if (v.is_null()) {
        out = nullptr;
        return true;
    }
    Ref<X> got;
    if constexpr (std::is_same_v<X, GameObject> || !std::is_base_of_v<Component, X>) {
        if (!BundleRefs::Read(v, got)) return false;
    } else {
        // A component field names its object, or the component itself.
        Object* o = BundleRefs::Find(v);
        if (!o) return false;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            if constexpr (std::is_same_v<X, Transform>)
                got = Ref<X>(go->GetTransform());
            else
                got = go->GetComponent<X>();
        } else {
            got = Ref<X>(dynamic_cast<X*>(o));
        }
        if (!got) return false;
    }
    if (scope == RefScope::OwnTree && !InOwnTree(owner, got.get())) return false;
    out = got;
    return true;
}

// The object a copy test points a reference at: `spare` (an object of the
// owner's tree), a component of it, or a new asset; none when the kind
// cannot be made here.
template <typename X>
Ref<Object> SampleTarget(GameObject& spare) {
    if constexpr (std::is_same_v<X, GameObject>) {
        return Ref<Object>(&spare);
    } else if constexpr (std::is_same_v<X, Transform>) {
        return Ref<Object>(spare.GetTransform());
    } else if constexpr (std::is_base_of_v<Component, X>) {
        Ref<X> c = spare.GetComponent<X>();
        if constexpr (std::is_default_constructible_v<X> && !std::is_abstract_v<X>)
            if (!c) c = spare.AddComponent<X>();
        return Ref<Object>(c.get());
    } else if constexpr (std::is_default_constructible_v<X> && !std::is_abstract_v<X>) {
        return Ref<Object>(new X());
    } else if constexpr (std::is_constructible_v<X, std::string> && !std::is_abstract_v<X>) {
        return Ref<Object>(new X(std::string("sample")));
    } else if constexpr (std::is_constructible_v<X, std::string, int, int> && !std::is_abstract_v<X>) {
        return Ref<Object>(new X(std::string("sample"), 4, 4));
    } else {
        return nullptr;
    }
}

}  // namespace field_detail

template <typename T>
class Fields {
public:
    explicit Fields(std::vector<FieldInfo>& out) : m_out(out) {}

    // The fields of a base class come first (its own DeclareFields).
    template <typename B>
    Fields& Base() {
        static_assert(std::is_base_of_v<B, T>);
        Fields<B> base(m_out);
        B::DeclareFields(base);
        return *this;
    }

    // A field held in `member`: loaded, copied and saved as it is.
    template <typename C, typename M>
    Fields& Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        return Add<C, M>(name, member, nullptr);
    }

    // A field held in `member` that documents set through `setter` (which
    // keeps what depends on it up to date); copies take the member as it is.
    template <typename C, typename M, typename S>
    Fields& Field(const char* name, M C::*member, S setter) {
        static_assert(std::is_base_of_v<C, T>);
        return Add<C, M>(name, member,
                         [setter](Component& c, const M& value) { std::invoke(setter, static_cast<T&>(c), value); });
    }

    // Checks on the field declared last: a loaded value outside is refused.
    Fields& Min(double lo) {
        m_out.back().rules->min = lo;
        return *this;
    }
    Fields& Range(double lo, double hi) {
        m_out.back().rules->min = lo;
        m_out.back().rules->max = hi;
        return *this;
    }
    // The reference declared last must name an object of the component's own
    // tree (a bar or button that drove an object of another template would
    // change that shared template from every copy).
    Fields& OwnTree() {
        m_out.back().rules->ownTree = true;
        return *this;
    }
    // The integer field declared last is a layer mask: also a list of layer names.
    Fields& LayerMaskField() {
        m_out.back().kind = FieldKind::Mask;
        m_out.back().rules->layerMask = true;
        return *this;
    }

    // A field whose document form is the class's own business (a font that
    // may be of two kinds, an atlas read from its own entries): loaded by
    // `load` (T&, json) or (T&, field name, json); what it sets is copied by
    // the class's CopyFrom.
    template <typename L>
    Fields& Custom(const char* name, L load) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldKind::Custom;
        f.rules = std::make_shared<FieldRules>();
        f.load = [load, field = std::string(name)](Component& c, const nlohmann::json& v) -> bool {
            if constexpr (std::is_invocable_r_v<bool, L, T&, const nlohmann::json&>)
                return std::invoke(load, static_cast<T&>(c), v);
            else
                return std::invoke(load, static_cast<T&>(c), field, v);
        };
        m_out.push_back(std::move(f));
        return *this;
    }

private:
    template <typename C, typename M>
    Fields& Add(const char* name, M C::*member, std::function<void(Component&, const M&)> set) {
        using namespace field_detail;
        FieldInfo f;
        f.name = name;
        f.kind = KindOf<M>();
        f.rules = std::make_shared<FieldRules>();
        f.copy = [member](Component& to, const Component& from) {
            static_cast<C&>(to).*member = static_cast<const C&>(from).*member;
        };
        if constexpr (IsRef<M>::value) {
            using X = typename IsRef<M>::Target;
            f.load = MakeRefLoad<C, X>(member, set, f.rules);
            f.save = [member](const Component& c) {
                return SaveReference(c, (static_cast<const C&>(c).*member).get());
            };
            f.remap = [member](Component& c, const ReferenceMap& map) { map.Remap(static_cast<C&>(c).*member); };
            f.sampleTarget = &SampleTarget<X>;
        } else if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::Element;
            f.element = KindOf<E>();
            if constexpr (IsRef<E>::value) {
                using X = typename IsRef<E>::Target;
                f.load = MakeRefListLoad<C, X>(member, set, f.rules);
                f.save = [member](const Component& c) {
                    json a = json::array();
                    for (const auto& r : static_cast<const C&>(c).*member) a.push_back(SaveReference(c, r.get()));
                    return a;
                };
                f.remap = [member](Component& c, const ReferenceMap& map) {
                    for (auto& r : static_cast<C&>(c).*member) map.Remap(r);
                };
                f.sampleTarget = &SampleTarget<X>;
            } else {
                f.load = [member, set](Component& c, const json& v) {
                    if (!v.is_array()) return false;
                    M value;
                    value.reserve(v.size());
                    for (const json& e : v) {
                        E x{};
                        if (!ReadValue(e, x)) return false;
                        value.push_back(std::move(x));
                    }
                    Store<C, M>(c, member, set, std::move(value));
                    return true;
                };
                f.save = [member](const Component& c) {
                    json a = json::array();
                    for (const auto& e : static_cast<const C&>(c).*member) a.push_back(WriteValue(e));
                    return a;
                };
            }
        } else {
            if constexpr (std::is_enum_v<M>) f.enumCount = EnumCount<M>();
            f.load = MakeValueLoad<C, M>(member, set, f.rules);
            f.save = [member](const Component& c) { return WriteValue(static_cast<const C&>(c).*member); };
        }
        m_out.push_back(std::move(f));
        return *this;
    }

    template <typename C, typename M>
    static void Store(Component& c, M C::*member, const std::function<void(Component&, const M&)>& set, M value) {
        if (set)
            set(c, value);
        else
            static_cast<C&>(c).*member = std::move(value);
    }

    // The checks of a field (Min, Range, LayerMaskField) are shared with its
    // loader, so they may be declared after the field.
    template <typename C, typename M>
    static auto MakeValueLoad(M C::*member, std::function<void(Component&, const M&)> set,
                              std::shared_ptr<const FieldRules> rules) {
        return [member, set, rules](Component& c, const field_detail::json& v) {
            const FieldRules& info = *rules;
            M value = static_cast<C&>(c).*member;
            if constexpr (std::is_same_v<M, int32_t>) {
                if (info.layerMask) {
                    if (!JsonFields::ReadLayerMask(v, value)) return false;
                    Store<C, M>(c, member, set, value);
                    return true;
                }
            }
            if (!field_detail::ReadValue(v, value)) return false;
            if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
                if (info.min && static_cast<double>(value) < *info.min) return false;
                if (info.max && static_cast<double>(value) > *info.max) return false;
            }
            Store<C, M>(c, member, set, std::move(value));
            return true;
        };
    }

    template <typename C, typename X>
    static auto MakeRefLoad(Ref<X> C::*member, std::function<void(Component&, const Ref<X>&)> set,
                            std::shared_ptr<const FieldRules> rules) {
        return [member, set, rules](Component& c, const field_detail::json& v) {
            const auto scope = rules->ownTree ? field_detail::RefScope::OwnTree : field_detail::RefScope::Any;
            Ref<X> value;
            if (!field_detail::ReadReference(c, v, value, scope)) return false;
            Store<C, Ref<X>>(c, member, set, std::move(value));
            return true;
        };
    }

    template <typename C, typename X>
    static auto MakeRefListLoad(std::vector<Ref<X>> C::*member,
                                std::function<void(Component&, const std::vector<Ref<X>>&)> set,
                                std::shared_ptr<const FieldRules> rules) {
        return [member, set, rules](Component& c, const field_detail::json& v) {
            if (!v.is_array()) return false;
            const auto scope = rules->ownTree ? field_detail::RefScope::OwnTree : field_detail::RefScope::Any;
            std::vector<Ref<X>> value;
            for (const auto& e : v) {
                Ref<X> r;
                if (!field_detail::ReadReference(c, e, r, scope)) return false;
                value.push_back(std::move(r));
            }
            Store<C, std::vector<Ref<X>>>(c, member, set, std::move(value));
            return true;
        };
    }

    std::vector<FieldInfo>& m_out;
};

}  // namespace engine
