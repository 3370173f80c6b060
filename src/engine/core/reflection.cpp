/*
 * Moves the values of reflected objects to and from JSON, copies them between objects and
 * redirects their references. A reflect callback is first run once to collect a flat list of name,
 * address and operations; the walks then go over that list and leave the work on each value to its
 * type's operations. Readers report through the shared ReadContext, whose path tells where a
 * problem lies and whose counter tells callers that something went wrong, so a bad value is logged
 * and loading goes on. References by object id cannot be settled while reading: they are queued in
 * the context, and runDeferred must be called once its id table is filled.
 */
#include "engine/core/reflection.h"

#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/math/math.h"

namespace engine {

std::string ReadContext::where() const {
    std::string s;
    for (const auto& p : path_) s += "/" + p;
    return s.empty() ? "/" : s;
}

// The counter is more than a statistic: readMember and the checked field operations compare it
// before and after a read and drop the value if it moved. A reader that refuses a value therefore
// has to report it here.
void ReadContext::error(std::string_view message) {
    ++problems_;
    log::error(str(file_, ": ", where(), ": ", message));
}

// Counts like an error, so even an unknown field inside a record makes readMember discard that
// record.
void ReadContext::warning(std::string_view message) {
    ++problems_;
    log::warning(str(file_, ": ", where(), ": ", message));
}

// Stores a copy of the current path, since the Scopes that built it are gone by the time the work
// runs.
void ReadContext::defer(std::function<void(ReadContext&)> work) { deferred_.push_back({path_, std::move(work)}); }

// The queue is moved out before the loop, so work that itself calls defer appends to a fresh list
// and cannot disturb the iteration. Such additions wait for another call.
void ReadContext::runDeferred() {
    auto pending = std::move(deferred_);
    // A moved-from vector holds unspecified contents; clearing makes it surely empty.
    deferred_.clear();
    auto saved = path_;
    for (auto& d : pending) {
        path_ = d.path;
        d.work(*this);
    }
    path_ = saved;
}

// The article is part of the text because callers append it straight after "got ".
const char* jsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        default: return "an unexpected value";
    }
}

namespace {

// Borrowed pointers only: an entry is valid while the reflected object lives and does not move.
// The operations are function-local statics, so their address stays good and also serves as an
// identity for the type.
struct Collected {
    const char* name;
    void* value;
    const FieldOps* ops;
};

class Collector final : public Fields {
public:
    std::vector<Collected> fields;
    void visit(const char* name, void* value, const FieldOps& ops) override { fields.push_back({name, value, &ops}); }
};

std::vector<Collected> collect(const std::function<void(Fields&)>& reflect) {
    Collector c;
    reflect(c);
    // A member of a local is not moved implicitly on return, hence the explicit move.
    return std::move(c.fields);
}

}  // namespace

// Fields are read in the order reflect lists them, not in the order of the file. A field the file
// leaves out keeps its present value, which is how defaults survive.
void readFields(const std::function<void(Fields&)>& reflect, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.error(std::string("expected an object of fields, got ") + jsonTypeName(j));
        return;
    }
    const auto fields = collect(reflect);
    std::set<std::string> known;
    for (const auto& f : fields) {
        // Noted before the lookup, so the second loop can tell a listed field from a misspelt one.
        known.insert(f.name);
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        ReadContext::Scope s(ctx, f.name);
        f.ops->read(f.value, *it, ctx);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!known.count(it.key())) {
            ReadContext::Scope s(ctx, it.key());
            ctx.warning("unknown field");
        }
    }
}

Json writeFields(const std::function<void(Fields&)>& reflect) {
    Json out = Json::object();
    for (const auto& f : collect(reflect)) out[f.name] = f.ops->write(f.value);
    return out;
}

void copyFields(const std::function<void(Fields&)>& dst, const std::function<void(Fields&)>& src) {
    const auto d = collect(dst);
    const auto s = collect(src);
    // Fields pair up by position, not by name, so both sides should list them in the same order.
    // Equal ops pointers mean the same type, and the same rule for checked fields; a pair that
    // differs is skipped, because copy casts both addresses to one type.
    for (std::size_t i = 0; i < d.size() && i < s.size(); ++i)
        if (d[i].ops == s[i].ops) d[i].ops->copy(d[i].value, s[i].value);
}

// Types without a remap of their own get an empty operation, and a handle whose target is not in
// the map keeps pointing where it did.
void remapFields(const std::function<void(Fields&)>& reflect, const RefMap& map) {
    for (const auto& f : collect(reflect)) f.ops->remap(f.value, map);
}

void FieldTraits<bool>::read(bool& v, const Json& j, ReadContext& ctx) {
    if (j.is_boolean()) v = j.get<bool>();
    else ctx.error(std::string("expected true or false, got ") + jsonTypeName(j));
}

void FieldTraits<std::string>::read(std::string& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) v = j.get<std::string>();
    else ctx.error(std::string("expected a string, got ") + jsonTypeName(j));
}

namespace {
// A JSON number as a float; one past the float range is refused rather than becoming infinite.
bool toFloat(const Json& j, ReadContext& ctx, float& out) {
    const double d = j.get<double>();
    // Compared as a double before the cast, as converting an out-of-range double to float is
    // undefined. 1e39 is a finite double but lies past the float maximum of about 3.4e38, so it is
    // refused.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        ctx.error("number " + j.dump() + " is outside the range of a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Reads n numbers from an array (or an object with the given keys).
bool readNumbers(const Json& j, ReadContext& ctx, float* out, std::size_t minCount, std::size_t maxCount,
                 const char* keys) {
    if (j.is_array()) {
        if (j.size() < minCount || j.size() > maxCount) {
            ctx.error(str("expected ", minCount == maxCount ? std::to_string(minCount) : str(minCount, " to ", maxCount),
                          " numbers, got ", j.size()));
            return false;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                ReadContext::Scope s(ctx, i);
                ctx.error(std::string("expected a number, got ") + jsonTypeName(j[i]));
                return false;
            }
        }
        // A refusal here can come after earlier elements were written to out, so callers pass a
        // scratch array and use it only on true.
        for (std::size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, i);
            if (!toFloat(j[i], ctx, out[i])) return false;
        }
        return true;
    }
    if (j.is_object()) {
        // The count limits apply to arrays only. A missing key leaves its slot as the caller
        // filled it, and keys must hold at least maxCount characters.
        for (std::size_t i = 0; i < maxCount; ++i) {
            const std::string key(1, keys[i]);
            auto it = j.find(key);
            if (it == j.end()) continue;
            if (!it->is_number()) {
                ReadContext::Scope s(ctx, key);
                ctx.error(std::string("expected a number, got ") + jsonTypeName(*it));
                return false;
            }
            ReadContext::Scope s(ctx, key);
            if (!toFloat(*it, ctx, out[i])) return false;
        }
        return true;
    }
    ctx.error(std::string("expected an array of numbers, got ") + jsonTypeName(j));
    return false;
}
}  // namespace

void FieldTraits<glm::vec2>::read(glm::vec2& v, const Json& j, ReadContext& ctx) {
    // Starts from the present value so an object may change one component: {"x": 3} on (1, 5)
    // gives (3, 5).
    float f[2] = {v.x, v.y};
    if (readNumbers(j, ctx, f, 2, 2, "xy")) v = {f[0], f[1]};
}
void FieldTraits<glm::vec3>::read(glm::vec3& v, const Json& j, ReadContext& ctx) {
    float f[3] = {v.x, v.y, v.z};
    if (readNumbers(j, ctx, f, 3, 3, "xyz")) v = {f[0], f[1], f[2]};
}
void FieldTraits<glm::vec4>::read(glm::vec4& v, const Json& j, ReadContext& ctx) {
    float f[4] = {v.x, v.y, v.z, v.w};
    if (readNumbers(j, ctx, f, 4, 4, "xyzw")) v = {f[0], f[1], f[2], f[3]};
}
void FieldTraits<glm::quat>::read(glm::quat& v, const Json& j, ReadContext& ctx) {
    // Starts from the identity rather than from v, so keys left out of an object take 0 for x, y,
    // z and 1 for w.
    float f[4] = {0, 0, 0, 1};
    if (!readNumbers(j, ctx, f, 3, 4, "xyzw")) return;
    // Only a three-element array means Euler angles; an object with just x, y and z is still taken
    // as a quaternion, with w at 1.
    if (j.is_array() && j.size() == 3) {
        // Far past a few turns a float angle has lost its degrees, so the rotation would be noise.
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(f[i]) > kMaxEulerDegrees) {
                ReadContext::Scope s(ctx, static_cast<std::size_t>(i));
                ctx.error(str("angle ", f[i], " is outside +-", kMaxEulerDegrees, " degrees"));
                return;
            }
        }
        v = eulerToQuat({f[0], f[1], f[2]});
    } else {
        // The glm constructor takes w first, while f holds x, y, z, w.
        glm::quat q(f[3], f[0], f[1], f[2]);
        const float len = glm::length(q);
        // Written as a negated comparison so that a NaN length is refused too; the finite check
        // catches components so large that their squares overflow. Otherwise the length is divided
        // out: [0, 0, 0, 2] becomes [0, 0, 0, 1].
        if (!(len > 1e-6f) || !std::isfinite(len)) {
            ctx.error("rotation quaternion has no length");
            return;
        }
        v = q / len;
    }
}

void FieldTraits<Rect>::read(Rect& v, const Json& j, ReadContext& ctx) {
    auto number = [&](const Json& x, float& out) {
        if (!x.is_number()) return false;
        out = x.get<float>();
        return true;
    };
    // Filled in a copy, so a bad member leaves v untouched and an object may give only some of the
    // four.
    Rect r = v;
    if (j.is_array() && j.size() == 4) {
        if (number(j[0], r.min.x) && number(j[1], r.min.y) && number(j[2], r.size.x) && number(j[3], r.size.y)) {
            v = r;
            return;
        }
    } else if (j.is_object()) {
        // number stands before ok in the loop's test, so later members are still read after one
        // fails; one failure is enough to refuse the whole rectangle.
        bool ok = true;
        const char* keys[4] = {"x", "y", "width", "height"};
        float* slots[4] = {&r.min.x, &r.min.y, &r.size.x, &r.size.y};
        for (int i = 0; i < 4; ++i)
            if (auto it = j.find(keys[i]); it != j.end()) ok = number(*it, *slots[i]) && ok;
        if (ok) {
            v = r;
            return;
        }
    }
    ctx.error(std::string("expected a rectangle [x, y, width, height], got ") + jsonTypeName(j));
}

void FieldTraits<Color>::read(Color& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {0, 0, 0, 1};
            // Each step takes two digits after the '#'. In "#ff8000", i = 2 reads '8' and '0',
            // giving 128 / 255, about 0.502, for c[1]. With seven characters the loop ends after i
            // = 4 and alpha stays 1.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0) {
                    ctx.error("malformed colour \"" + s + "\"");
                    return;
                }
                c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            v = Color(c[0], c[1], c[2], c[3]);
            return;
        }
        ctx.error("malformed colour \"" + s + "\"");
        return;
    }
    // Alpha starts at 1, not at v.a, so a colour given without it comes out opaque; the other
    // channels keep their present value when an object omits them.
    float f[4] = {v.r, v.g, v.b, 1.0f};
    if (!readNumbers(j, ctx, f, 3, 4, "rgba")) return;
    v = Color(f[0], f[1], f[2], j.is_object() ? f[3] : (j.size() == 4 ? f[3] : 1.0f));
}

void FieldTraits<AnimationCurve>::read(AnimationCurve& v, const Json& j, ReadContext& ctx) {
    const Json* keys = &j;
    if (j.is_object() && j.contains("keys")) keys = &j["keys"];
    if (!keys->is_array()) {
        ctx.error(std::string("expected an array of keys, got ") + jsonTypeName(*keys));
        return;
    }
    // Built aside and moved into v at the end, so one bad key leaves the former curve whole.
    AnimationCurve curve;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        ReadContext::Scope s(ctx, i);
        const Json& k = (*keys)[i];
        Keyframe key{0, 0, 0, 0};
        if (k.is_array()) {
            float f[4] = {0, 0, 0, 0};
            // Tangents may be left out: [0.5, 1] is a key at time 0.5 with value 1 and both
            // tangents 0. The letters go unused here, since k is known to be an array.
            if (!readNumbers(k, ctx, f, 2, 4, "tvio")) return;
            key = {f[0], f[1], f[2], f[3]};
        } else if (k.is_object()) {
            // An absent member counts as success and keeps its 0; false means the problem has been
            // logged.
            auto num = [&](const char* name, float& out) {
                auto it = k.find(name);
                if (it == k.end()) return true;
                if (it->is_number()) {
                    out = it->get<float>();
                    return true;
                }
                // JSON has no infinity, so it is spelt as a string. An infinite tangent makes a
                // step: PreparedCurve holds the first key's value across such a segment.
                if (it->is_string() && (it->get<std::string>() == "inf" || it->get<std::string>() == "-inf")) {
                    out = it->get<std::string>() == "inf" ? INFINITY : -INFINITY;
                    return true;
                }
                ReadContext::Scope ks(ctx, name);
                ctx.error(std::string("expected a number, got ") + jsonTypeName(*it));
                return false;
            };
            if (!num("time", key.time) || !num("value", key.value) || !num("inTangent", key.inTangent) ||
                !num("outTangent", key.outTangent))
                return;
        } else {
            ctx.error(std::string("expected a key, got ") + jsonTypeName(k));
            return;
        }
        curve.addKey(key);
    }
    v = std::move(curve);
}

Json FieldTraits<AnimationCurve>::write(const AnimationCurve& v) {
    Json a = Json::array();
    for (const auto& k : v.keys) a.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    return a;
}

namespace detail {

// A null result has two meanings, told apart by deferred: when false, the reference was refused
// and logged; when true, assign is called later if the object is found. Only a prefab is returned
// directly.
SceneObject* resolveObjectReference(const Json& j, ReadContext& ctx, bool& deferred,
                                    const std::function<void(SceneObject*)>& assign) {
    deferred = false;
    std::string path;
    if (j.is_object() && j.contains("path")) {
        if (!j["path"].is_string()) {
            ctx.error("reference path must be a string");
            return nullptr;
        }
        path = j["path"].get<std::string>();
    }
    // The path is captured by value because the deferred closure keeps a copy of this lambda after
    // the function has returned. An empty path means the object itself.
    auto descend = [&ctx, path](SceneObject* o) -> SceneObject* {
        if (!o || path.empty()) return o;
        Transform* t = o->transform().find(path);
        if (!t) {
            ctx.error("no child \"" + path + "\" under \"" + o->name() + "\"");
            return nullptr;
        }
        return &t->object();
    };
    // Prefabs come from the resources, not from the file's id table, so they can be looked up at
    // once. This form wins if an id is given as well.
    if (j.is_object() && j.contains("prefab")) {
        if (!j["prefab"].is_string()) {
            ctx.error("prefab name must be a string");
            return nullptr;
        }
        const std::string name = j["prefab"].get<std::string>();
        SceneObject* t = resources().prefab(name);
        if (!t) {
            ctx.error("unknown prefab \"" + name + "\"");
            return nullptr;
        }
        return descend(t);
    }
    const Json* idValue = nullptr;
    if (j.is_number_integer()) idValue = &j;
    else if (j.is_object() && j.contains("id")) idValue = &j["id"];
    if (!idValue || !idValue->is_number_integer()) {
        ctx.error(std::string("expected a reference (an object id, {\"id\": n}, {\"prefab\": name} or "
                              "{\"asset\": name}), got ") + jsonTypeName(j));
        return nullptr;
    }
    const long long id = idValue->get<long long>();
    // The object with this id may stand further on in the file, so the lookup waits for
    // runDeferred. Whatever assign writes to must still be at the same address then.
    deferred = true;
    ctx.defer([id, assign, descend](ReadContext& c) {
        auto it = c.ids().find(id);
        if (it == c.ids().end()) {
            c.error(str("reference to object id ", id, ", which does not exist"));
            return;
        }
        // descend has already logged a missing child, so nothing more is reported here.
        if (SceneObject* o = descend(it->second)) assign(o);
    });
    return nullptr;
}

// Returns null after logging an unknown name; the handle reader has reset its handle by then, so
// it stays empty.
Lifetime* resolveAssetReference(const std::string& name, ReadContext& ctx) {
    DataAsset* a = resources().asset(name);
    if (!a) ctx.error("unknown data asset \"" + name + "\"");
    return a;
}

// Tries the kinds in turn: an object gives its name, a component "object:type", a data asset
// "asset:name". A null target fails each cast and ends as "?".
std::string describeReference(const Lifetime* target) {
    if (auto* o = dynamic_cast<const SceneObject*>(target)) return o->name();
    if (auto* c = dynamic_cast<const Component*>(target)) return c->object().name() + ":" + c->typeName();
    if (auto* a = dynamic_cast<const DataAsset*>(target)) return "asset:" + a->name();
    return "?";
}

}  // namespace detail

}  // namespace engine
