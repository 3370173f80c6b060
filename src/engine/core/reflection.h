#pragma once
// One list of fields per component or record, serving loading from data files,
// cloning (copy, then redirect references into the copied subtree) and the
// inspector. A class lists its fields once:
//
//   void reflect(Fields& f) override { f("Health", Health); f("MaxDamage", MaxDamage); }
//
// Supported field types: bool, integers, floats, enums, std::string, glm vectors
// and quaternions, Color, AnimationCurve, Handle<T>, std::vector of any of these,
// and records (structs with their own `void reflect(Fields&)`). Other types can
// be added by specialising FieldTraits.

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/animation_curve.h"
#include "engine/core/handle.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

using Json = nlohmann::json;
class SceneObject;
class Component;

// Where in a data file a value is being read, and what is left to resolve.
class ReadContext {
public:
    explicit ReadContext(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    // JSON path of the value being read, e.g. "/objects/3/components/0/fields/Health".
    std::string where() const;
    // Logs "<file>: <path>: <message>" and counts the problem; loading goes on.
    void error(std::string_view message);
    void warning(std::string_view message);
    int problems() const { return problems_; }

    class Scope {
    public:
        Scope(ReadContext& c, std::string segment) : c_(c) { c_.path_.push_back(std::move(segment)); }
        Scope(ReadContext& c, std::size_t index) : c_(c) { c_.path_.push_back(std::to_string(index)); }
        ~Scope() { c_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& c_;
    };

    // Objects of the file by their "id", for references.
    std::unordered_map<long long, SceneObject*>& ids() { return ids_; }
    // Work to do once every object of the file exists (references). Each closure
    // gets the context back with its path restored.
    void defer(std::function<void(ReadContext&)> work);
    void runDeferred();

private:
    std::string file_;
    std::vector<std::string> path_;
    int problems_ = 0;
    std::unordered_map<long long, SceneObject*> ids_;
    struct Deferred {
        std::vector<std::string> path;
        std::function<void(ReadContext&)> work;
    };
    std::vector<Deferred> deferred_;
};

// Source-to-copy map of a clone, for redirecting references.
using RefMap = std::unordered_map<const Lifetime*, Lifetime*>;

struct FieldOps {
    const char* kind;
    void (*read)(void* value, const Json& j, ReadContext& ctx);
    Json (*write)(const void* value);
    void (*copy)(void* dst, const void* src);
    void (*remap)(void* value, const RefMap& map);
};

template <class T>
struct FieldTraits;  // read(T&, const Json&, ReadContext&), write(const T&), remap(T&, const RefMap&)

template <class T>
const FieldOps& fieldOps();

// A rule that a field's value from a data file must keep (see Fields::checked):
//   struct PositiveMass {
//       static bool accepts(float kg);
//       static std::string refusal(float got, float kept);  // the logged text
//   };
template <class Rule, class T>
concept FieldRule = requires(const T& v) {
    { Rule::accepts(v) } -> std::convertible_to<bool>;
    { Rule::refusal(v, v) } -> std::convertible_to<std::string>;
};

template <class T, class Rule>
const FieldOps& checkedFieldOps();

class Fields {
public:
    virtual ~Fields() = default;
    template <class T>
    void operator()(const char* name, T& value) {
        visit(name, &value, fieldOps<T>());
    }
    // A field whose value from a data file must pass Rule: a value that does not
    // is logged at its place (file, path, the rule's text) and the field keeps
    // what it had, the prefab's value or the default. Cloning and writing are as
    // for a plain field.
    template <class Rule, class T>
        requires FieldRule<Rule, T>
    void checked(const char* name, T& value) {
        visit(name, &value, checkedFieldOps<T, Rule>());
    }
    virtual void visit(const char* name, void* value, const FieldOps& ops) = 0;
};

template <class T>
concept Reflectable = requires(T& t, Fields& f) { t.reflect(f); };

// Generic walks over anything reflectable (components, records, data assets).
void readFields(const std::function<void(Fields&)>& reflect, const Json& j, ReadContext& ctx);
Json writeFields(const std::function<void(Fields&)>& reflect);
void copyFields(const std::function<void(Fields&)>& dst, const std::function<void(Fields&)>& src);
void remapFields(const std::function<void(Fields&)>& reflect, const RefMap& map);

template <Reflectable T>
std::function<void(Fields&)> reflector(T& t) {
    return [&t](Fields& f) { t.reflect(f); };
}

const char* jsonTypeName(const Json& j);

template <class T>
const FieldOps& fieldOps();

// Reads member `key` of a JSON object into `out` when it is there. A bad value
// is logged at its place and leaves `out` as it was. True when a value was taken.
template <class T>
bool readMember(const Json& object, const char* key, T& out, ReadContext& ctx) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    if (it == object.end()) return false;
    ReadContext::Scope s(ctx, key);
    T value = out;
    const int before = ctx.problems();
    fieldOps<T>().read(&value, *it, ctx);
    if (ctx.problems() != before) return false;
    out = std::move(value);
    return true;
}

// ---- traits for the built-in field types ----

template <>
struct FieldTraits<bool> {
    static void read(bool& v, const Json& j, ReadContext& ctx);
    static Json write(const bool& v) { return v; }
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct FieldTraits<T> {
    static void read(T& v, const Json& j, ReadContext& ctx) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            const long long x = j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>()) : j.get<long long>();
            if (x < static_cast<long long>(std::numeric_limits<T>::min()) ||
                (x > 0 && static_cast<unsigned long long>(x) > static_cast<unsigned long long>(std::numeric_limits<T>::max()))) {
                ctx.error("integer out of range");
                return;
            }
            v = static_cast<T>(x);
        } else if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>()))) {
            v = static_cast<T>(j.get<double>());
        } else {
            ctx.error(std::string("expected an integer, got ") + jsonTypeName(j));
        }
    }
    static Json write(const T& v) { return v; }
};

template <std::floating_point T>
struct FieldTraits<T> {
    static void read(T& v, const Json& j, ReadContext& ctx) {
        if (j.is_number()) {
            // A number the field's type cannot hold would arrive as an infinity (or 0) without
            // a word; infinity is written out as "inf" when it is meant.
            const double d = j.get<double>();
            if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
                ctx.error(std::string("number ") + j.dump() + " is outside the range of the field's type");
                return;
            }
            v = static_cast<T>(d);
        } else if (j.is_string() && (j.get<std::string>() == "inf" || j.get<std::string>() == "infinity")) v = std::numeric_limits<T>::infinity();
        else if (j.is_string() && (j.get<std::string>() == "-inf" || j.get<std::string>() == "-infinity")) v = -std::numeric_limits<T>::infinity();
        else ctx.error(std::string("expected a number, got ") + jsonTypeName(j));
    }
    static Json write(const T& v) {
        if (v == std::numeric_limits<T>::infinity()) return "inf";
        if (v == -std::numeric_limits<T>::infinity()) return "-inf";
        return v;
    }
};

// Enums read from their integer value, or from a name when the enum provides
// `std::span<const char* const> enumNames(E)` (found by argument-dependent lookup).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const char* const>>;
};

template <class E>
    requires std::is_enum_v<E>
struct FieldTraits<E> {
    static void read(E& v, const Json& j, ReadContext& ctx) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<long long>());
            return;
        }
        if constexpr (NamedEnum<E>) {
            if (j.is_string()) {
                const auto names = enumNames(E{});
                const std::string s = j.get<std::string>();
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (s == names[i]) {
                        v = static_cast<E>(i);
                        return;
                    }
                ctx.error("unknown value \"" + s + "\"");
                return;
            }
        }
        ctx.error(std::string("expected an enumeration value, got ") + jsonTypeName(j));
    }
    static Json write(const E& v) {
        if constexpr (NamedEnum<E>) {
            const auto names = enumNames(E{});
            const auto i = static_cast<std::size_t>(v);
            if (i < names.size()) return names[i];
        }
        return static_cast<long long>(v);
    }
};

template <>
struct FieldTraits<std::string> {
    static void read(std::string& v, const Json& j, ReadContext& ctx);
    static Json write(const std::string& v) { return v; }
};

template <>
struct FieldTraits<glm::vec2> {
    static void read(glm::vec2& v, const Json& j, ReadContext& ctx);
    static Json write(const glm::vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<glm::vec3> {
    static void read(glm::vec3& v, const Json& j, ReadContext& ctx);
    static Json write(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<glm::vec4> {
    static void read(glm::vec4& v, const Json& j, ReadContext& ctx);
    static Json write(const glm::vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations: [x, y, z] Euler degrees (each within +-kMaxEulerDegrees) or [x, y, z, w] quaternion.
inline constexpr float kMaxEulerDegrees = 1e5f;
template <>
struct FieldTraits<glm::quat> {
    static void read(glm::quat& v, const Json& j, ReadContext& ctx);
    static Json write(const glm::quat& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Colours: [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa". Channels may pass 1 (emission is
// brighter than white); a field that must stay within 0..1 says so with UnitColor.
template <>
struct FieldTraits<Color> {
    static void read(Color& v, const Json& j, ReadContext& ctx);
    static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
// Rectangles: [x, y, width, height] or {"x", "y", "width", "height"}.
template <>
struct FieldTraits<Rect> {
    static void read(Rect& v, const Json& j, ReadContext& ctx);
    static Json write(const Rect& v) { return Json::array({v.min.x, v.min.y, v.size.x, v.size.y}); }
};
// Curves: [[time, value, inTangent, outTangent], ...] or the same as objects,
// optionally wrapped as {"keys": [...]}.
template <>
struct FieldTraits<AnimationCurve> {
    static void read(AnimationCurve& v, const Json& j, ReadContext& ctx);
    static Json write(const AnimationCurve& v);
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.error(std::string("expected an array, got ") + jsonTypeName(j));
            return;
        }
        // Sized first: deferred references keep pointing at stable elements.
        v.assign(j.size(), T{});
        for (std::size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, i);
            fieldOps<T>().read(&v[i], j[i], ctx);
        }
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& x : v) a.push_back(fieldOps<T>().write(&x));
        return a;
    }
    static void remap(std::vector<T>& v, const RefMap& map) {
        for (auto& x : v) fieldOps<T>().remap(&x, map);
    }
};

template <Reflectable R>
    requires(!std::is_base_of_v<Lifetime, R>)
struct FieldTraits<R> {
    static void read(R& v, const Json& j, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.error(std::string("expected an object, got ") + jsonTypeName(j));
            return;
        }
        readFields(reflector(v), j, ctx);
    }
    static Json write(const R& v) { return writeFields(reflector(const_cast<R&>(v))); }
    static void remap(R& v, const RefMap& map) { remapFields(reflector(v), map); }
};

// References: resolved after the whole file exists.
//   null                          no target
//   12 or {"id": 12}              object 12 of this file (its first T component)
//   {"id": 12, "path": "a/b"}     a descendant of object 12
//   {"prefab": "hatchback"}       a template (its first T component)
//   {"asset": "Settings"}         a data asset
namespace detail {
SceneObject* resolveObjectReference(const Json& j, ReadContext& ctx, bool& deferred,
                                    const std::function<void(SceneObject*)>& assign);
Lifetime* resolveAssetReference(const std::string& name, ReadContext& ctx);
std::string describeReference(const Lifetime* target);
template <class T>
T* fromObject(SceneObject* o);
}  // namespace detail

template <class T>
struct FieldTraits<Handle<T>> {
    static void read(Handle<T>& v, const Json& j, ReadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (j.is_object() && j.contains("asset")) {
            if (!j["asset"].is_string()) {
                ctx.error("asset name must be a string");
                return;
            }
            Lifetime* a = detail::resolveAssetReference(j["asset"].get<std::string>(), ctx);
            if (!a) return;
            T* t = dynamic_cast<T*>(a);
            if (!t) ctx.error("asset \"" + j["asset"].get<std::string>() + "\" is not of the expected type");
            else v = Handle<T>(t);
            return;
        }
        Handle<T>* slot = &v;
        bool deferred = false;
        SceneObject* now = detail::resolveObjectReference(j, ctx, deferred, [slot, &ctx](SceneObject* o) {
            T* t = detail::fromObject<T>(o);
            if (!t) ctx.error("referenced object has no component of the expected type");
            else *slot = Handle<T>(t);
        });
        if (now && !deferred) {
            T* t = detail::fromObject<T>(now);
            if (!t) ctx.error("referenced object has no component of the expected type");
            else v = Handle<T>(t);
        }
    }
    static Json write(const Handle<T>& v) {
        if (!v) return nullptr;
        if constexpr (std::is_base_of_v<Lifetime, T>) return detail::describeReference(v.get());
        else return detail::describeReference(dynamic_cast<const Lifetime*>(v.get()));
    }
    static void remap(Handle<T>& v, const RefMap& map) {
        if (!v) return;
        const Lifetime* key;
        if constexpr (std::is_base_of_v<Lifetime, T>) key = v.get();
        else key = dynamic_cast<const Lifetime*>(v.get());
        auto it = map.find(key);
        if (it == map.end()) return;
        if (T* t = dynamic_cast<T*>(it->second)) v = Handle<T>(t);
    }
};

// ---- FieldOps from traits ----

namespace detail {
template <class T>
concept HasRemap = requires(T& v, const RefMap& m) { FieldTraits<T>::remap(v, m); };
}

template <class T>
const FieldOps& fieldOps() {
    static const FieldOps ops{
        typeid(T).name(),
        [](void* v, const Json& j, ReadContext& ctx) { FieldTraits<T>::read(*static_cast<T*>(v), j, ctx); },
        [](const void* v) -> Json { return FieldTraits<T>::write(*static_cast<const T*>(v)); },
        [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); },
        [](void* v, const RefMap& map) {
            if constexpr (detail::HasRemap<T>) FieldTraits<T>::remap(*static_cast<T*>(v), map);
            else {
                (void)v;
                (void)map;
            }
        },
    };
    return ops;
}

template <class T, class Rule>
const FieldOps& checkedFieldOps() {
    static const FieldOps ops{
        fieldOps<T>().kind,
        [](void* v, const Json& j, ReadContext& ctx) {
            T& kept = *static_cast<T*>(v);
            T value = kept;
            const int before = ctx.problems();
            FieldTraits<T>::read(value, j, ctx);
            if (ctx.problems() != before) return;
            if (!Rule::accepts(value)) {
                ctx.error(Rule::refusal(value, kept));
                return;
            }
            kept = std::move(value);
        },
        fieldOps<T>().write,
        fieldOps<T>().copy,
        fieldOps<T>().remap,
    };
    return ops;
}

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine::detail {
template <class T>
T* fromObject(SceneObject* o) {
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) return o;
    else return o->getComponent<T>();
}
}  // namespace engine::detail
