#include "engine/core/scene_loader.h"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/core/field_rules.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace {

// An entry knows its place through its enclosing entry, so a deep file keeps one path segment
// per entry instead of a copy of the whole path in each.
struct Entry {
    const Json* json;
    int nestedParent;   // index of the enclosing entry, or -1 for a top-level entry
    std::size_t index;  // position in the enclosing list
    int depth;          // 0 at the top level
    SceneObject* object = nullptr;
};

std::vector<std::string> entryPath(const std::vector<Entry>& entries, int at) {
    std::vector<std::string> reversed;
    for (int i = at; i >= 0; i = entries[static_cast<std::size_t>(i)].nestedParent) {
        const Entry& e = entries[static_cast<std::size_t>(i)];
        reversed.push_back(std::to_string(e.index));
        reversed.push_back(e.nestedParent >= 0 ? "children" : "objects");
    }
    return {reversed.rbegin(), reversed.rend()};
}

std::string joinPath(const std::vector<std::string>& path) {
    std::string where;
    for (const auto& s : path) where += "/" + s;
    return where;
}

// Entries in file order (each before its children), walked with an explicit stack so the depth
// of a file never reaches the call stack.
void flatten(const Json& objects, std::vector<Entry>& out, ReadContext& ctx) {
    struct Pending {
        const Json* list;
        std::size_t next;
        int parent;
        int depth;
    };
    std::vector<Pending> stack{{&objects, 0, -1, 0}};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next == top.list->size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = top.next++;
        const Json& e = (*top.list)[i];
        const int parent = top.parent;
        const int depth = top.depth;
        if (!e.is_object()) {
            auto where = parent >= 0 ? entryPath(out, parent) : std::vector<std::string>{};
            where.push_back(parent >= 0 ? "children" : "objects");
            where.push_back(std::to_string(i));
            ctx.error(str("object entry ", joinPath(where), " is not an object (", jsonTypeName(e), ")"));
            continue;
        }
        const int index = static_cast<int>(out.size());
        out.push_back({&e, parent, i, depth});
        if (auto it = e.find("children"); it != e.end()) {
            const std::string where = joinPath(entryPath(out, index));
            if (!it->is_array()) {
                ctx.error(str(where, "/children: expected an array, got ", jsonTypeName(*it)));
            } else if (depth + 1 >= kMaxObjectDepth && !it->empty()) {
                ctx.error(str(where, "/children: objects nest deeper than ", kMaxObjectDepth,
                              " levels; these children are left out"));
            } else {
                stack.push_back({&*it, 0, index, depth + 1});  // invalidates `top`
            }
        }
    }
}

// Positions and scales within a thousand kilometres (or times): past that, float steps are
// metres wide and the physics turns to noise.
using PlaceRule = FiniteWithin<kMaxPlaceMagnitude>;

template <class Rule, class T>
bool readCheckedMember(const Json& object, const char* key, T& out, ReadContext& ctx) {
    T value = out;
    if (!readMember(object, key, value, ctx)) return false;
    if (!Rule::accepts(value)) {
        ReadContext::Scope s(ctx, key);
        ctx.error(Rule::refusal(value, out));
        return false;
    }
    out = value;
    return true;
}

// Enters the JSON path of an entry for the lifetime of the guard.
class PathGuard {
public:
    PathGuard(ReadContext& ctx, const std::vector<std::string>& path) {
        for (const auto& s : path) scopes_.push_back(std::make_unique<ReadContext::Scope>(ctx, s));
    }
    ~PathGuard() {
        while (!scopes_.empty()) scopes_.pop_back();  // innermost first
    }

private:
    std::vector<std::unique_ptr<ReadContext::Scope>> scopes_;
};

}  // namespace

namespace {

// `placeKey`, when set, is one more key the entry may hold (an override's "path"); it is read by
// the caller. The entry is never copied: a copy would walk however deep its values nest.
Component* applyEntry(SceneObject& object, const Json& entry, ReadContext& ctx, bool preferExisting,
                      const char* placeKey) {
    if (!entry.is_object()) {
        ctx.error(std::string("expected a component entry, got ") + jsonTypeName(entry));
        return nullptr;
    }
    auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string()) {
        ctx.error("component entry without a \"type\" name");
        return nullptr;
    }
    const std::string type = typeIt->get<std::string>();
    Component* target = nullptr;
    if (preferExisting) {
        for (const auto& c : object.components())
            if (type == c->typeName()) {
                target = c.get();
                break;
            }
    }
    if (!target) {
        auto made = typeRegistry().makeComponent(type);
        if (!made) {
            ReadContext::Scope s(ctx, "type");
            ctx.error("unknown component type \"" + type + "\"");
            return nullptr;
        }
        target = object.addComponent(std::move(made));
    }
    bool enabled = target->enabled();
    if (readMember(entry, "enabled", enabled, ctx)) target->setEnabled(enabled);
    if (auto it = entry.find("fields"); it != entry.end()) {
        ReadContext::Scope s(ctx, "fields");
        readFields([target](Fields& f) { target->reflect(f); }, *it, ctx);
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields" &&
            !(placeKey && it.key() == placeKey)) {
            ReadContext::Scope s(ctx, it.key());
            ctx.warning("unknown key in a component entry");
        }
    }
    return target;
}

}  // namespace

Component* applyComponentEntry(SceneObject& object, const Json& entry, ReadContext& ctx, bool preferExisting) {
    return applyEntry(object, entry, ctx, preferExisting, nullptr);
}

namespace {

// Pass 1: every entry's object (a template's clone for an instance), and its id.
void createObjects(std::vector<Entry>& entries, Scene& scene, ReadContext& ctx) {
    std::map<long long, std::string> idPlaces;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        PathGuard guard(ctx, entryPath(entries, static_cast<int>(i)));
        const Json& e = *entry.json;
        std::string name = "Object";
        readMember(e, "name", name, ctx);
        if (auto it = e.find("prefab"); it != e.end()) {
            ReadContext::Scope s(ctx, "prefab");
            if (!it->is_string()) {
                ctx.error(std::string("expected a prefab name, got ") + jsonTypeName(*it));
            } else if (SceneObject* t = resources().prefab(it->get<std::string>())) {
                entry.object = scene.cloneStaged(*t, nullptr);
                if (e.contains("name")) entry.object->setName(name);
            } else {
                ctx.error("unknown prefab \"" + it->get<std::string>() + "\"; an empty object stands in");
            }
        }
        if (!entry.object) entry.object = scene.createStaged(name);
        if (auto it = e.find("id"); it != e.end()) {
            ReadContext::Scope s(ctx, "id");
            if (!it->is_number_integer()) {
                ctx.error(std::string("expected an integer id, got ") + jsonTypeName(*it));
            } else {
                const long long id = it->get<long long>();
                const std::string here = joinPath(entryPath(entries, static_cast<int>(i)));
                if (auto [pos, fresh] = idPlaces.emplace(id, here); !fresh) {
                    ctx.error(str("duplicate id ", id, " (first used by ", pos->second, "); references reach the first"));
                } else {
                    ctx.ids()[id] = entry.object;
                }
            }
        }
    }
}

// Pass 2a: each entry's parent index (-1: a root), from nesting, then "parent" ids; a link that
// would close a cycle is refused. Decided on entry indices, before any object is linked.
std::vector<int> decideParents(const std::vector<Entry>& entries, ReadContext& ctx) {
    std::unordered_map<const SceneObject*, int> indexOf;
    for (std::size_t i = 0; i < entries.size(); ++i) indexOf.emplace(entries[i].object, static_cast<int>(i));
    std::vector<int> parentOf(entries.size(), -1);
    std::vector<int> rootOf(entries.size());  // union-find over the links taken so far
    for (std::size_t i = 0; i < entries.size(); ++i) rootOf[i] = static_cast<int>(i);
    const auto findRoot = [&rootOf](int i) {
        int root = i;
        while (rootOf[static_cast<std::size_t>(root)] != root) root = rootOf[static_cast<std::size_t>(root)];
        while (rootOf[static_cast<std::size_t>(i)] != root) i = std::exchange(rootOf[static_cast<std::size_t>(i)], root);
        return root;
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        PathGuard guard(ctx, entryPath(entries, static_cast<int>(i)));
        const Json& e = *entry.json;
        int parent = entry.nestedParent;
        if (auto it = e.find("parent"); it != e.end() && !it->is_null()) {
            ReadContext::Scope s(ctx, "parent");
            if (entry.nestedParent >= 0) {
                ctx.error("a nested object cannot name another parent");
            } else if (!it->is_number_integer()) {
                ctx.error(std::string("expected a parent id, got ") + jsonTypeName(*it));
            } else if (auto found = ctx.ids().find(it->get<long long>()); found == ctx.ids().end()) {
                ctx.error(str("parent id ", it->get<long long>(), " does not exist; the object stays at the root"));
            } else {
                parent = indexOf.at(found->second);
            }
        }
        if (parent < 0) continue;
        // Entry i is still a root here, so the link closes a cycle exactly when its new parent
        // already hangs below it.
        if (findRoot(parent) == static_cast<int>(i)) {
            ReadContext::Scope s(ctx, entry.nestedParent >= 0 ? "children" : "parent");
            ctx.error("parent cycle: the parent is this object or one of its descendants; the object stays at the root");
            continue;
        }
        parentOf[i] = parent;
        rootOf[i] = parent;
    }
    return parentOf;
}

// Pass 2b: depths on the decided links; a chain of "parent" links deeper than the limit is cut
// each time it passes it (the cut entry becomes a root), so every piece stays within the limit.
std::vector<int> limitDepths(const std::vector<Entry>& entries, std::vector<int>& parentOf, ReadContext& ctx) {
    std::vector<int> depthOf(entries.size(), -1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<int> chain;
        int depth = -1;
        for (int at = static_cast<int>(i); at >= 0; at = parentOf[static_cast<std::size_t>(at)]) {
            if (depthOf[static_cast<std::size_t>(at)] >= 0) {
                depth = depthOf[static_cast<std::size_t>(at)];
                break;
            }
            chain.push_back(at);
        }
        while (!chain.empty()) {
            const auto at = static_cast<std::size_t>(chain.back());
            chain.pop_back();
            depth = parentOf[at] >= 0 && depth + 1 < kMaxObjectDepth ? depth + 1 : 0;
            if (depth == 0 && parentOf[at] >= 0) {
                PathGuard guard(ctx, entryPath(entries, static_cast<int>(at)));
                ReadContext::Scope s(ctx, entries[at].nestedParent >= 0 ? "children" : "parent");
                ctx.error(str("objects nest deeper than ", kMaxObjectDepth,
                              " levels; this object and what it holds move to the root"));
                parentOf[at] = -1;
            }
            depthOf[at] = depth;
        }
    }
    return depthOf;
}

// Pass 2c: the links made from the top down, so no step walks a deep tree: each object is linked
// while it still has nothing below it from this file.
void linkTree(const std::vector<Entry>& entries, const std::vector<int>& parentOf, const std::vector<int>& depthOf) {
    std::vector<std::size_t> byDepth(entries.size());
    for (std::size_t i = 0; i < byDepth.size(); ++i) byDepth[i] = i;
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [&depthOf](std::size_t a, std::size_t b) { return depthOf[a] < depthOf[b]; });
    for (std::size_t i : byDepth) {
        if (parentOf[i] < 0) continue;
        entries[i].object->transform().setParent(&entries[static_cast<std::size_t>(parentOf[i])].object->transform(), false);
    }
}

// The object's own values: activity, layer, tag and its place.
void applyObjectValues(SceneObject& o, const Json& e, ReadContext& ctx) {
    bool active = o.activeSelf();
    if (readMember(e, "active", active, ctx)) o.setActive(active);
    int layer = o.layer();
    if (readMember(e, "layer", layer, ctx)) {
        if (layer < 0 || layer > 31) {
            ReadContext::Scope s(ctx, "layer");
            ctx.error(str("layer ", layer, " is outside 0..31"));
        } else {
            o.setLayer(layer);
        }
    }
    std::string tag = o.tag();
    if (readMember(e, "tag", tag, ctx)) o.setTag(tag);
    glm::vec3 v = o.transform().localPosition();
    if (readCheckedMember<PlaceRule>(e, "position", v, ctx)) o.transform().setLocalPosition(v);
    glm::quat q = o.transform().localRotation();
    if (readMember(e, "rotation", q, ctx)) o.transform().setLocalRotation(q);
    v = o.transform().localScale();
    if (readCheckedMember<PlaceRule>(e, "scale", v, ctx)) o.transform().setLocalScale(v);
}

// "components": added, or for an instance the template's component of the type changed.
void applyComponents(SceneObject& o, const Json& e, ReadContext& ctx) {
    auto it = e.find("components");
    if (it == e.end()) return;
    ReadContext::Scope s(ctx, "components");
    if (!it->is_array()) {
        ctx.error(std::string("expected an array, got ") + jsonTypeName(*it));
        return;
    }
    const bool instance = e.contains("prefab");
    for (std::size_t i = 0; i < it->size(); ++i) {
        ReadContext::Scope si(ctx, i);
        applyComponentEntry(o, (*it)[i], ctx, instance);
    }
}

// "overrides": component entries for the instance or, with a "path", one of its children.
void applyOverrides(SceneObject& o, const Json& e, ReadContext& ctx) {
    auto it = e.find("overrides");
    if (it == e.end()) return;
    ReadContext::Scope s(ctx, "overrides");
    if (!it->is_array()) {
        ctx.error(std::string("expected an array, got ") + jsonTypeName(*it));
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        ReadContext::Scope si(ctx, i);
        const Json& ov = (*it)[i];
        SceneObject* target = &o;
        if (ov.is_object() && ov.contains("path")) {
            Transform* t = ov["path"].is_string() ? o.transform().find(ov["path"].get<std::string>()) : nullptr;
            if (!t) {
                ReadContext::Scope sp(ctx, "path");
                ctx.error("no such child in the instance");
                continue;
            }
            target = &t->object();
        }
        applyEntry(*target, ov, ctx, true, "path");
    }
}

void warnUnknownObjectKeys(const Json& e, ReadContext& ctx) {
    static const char* known[] = {"id",       "name",  "prefab", "parent",     "active",    "layer", "tag",
                                  "position", "rotation", "scale", "components", "overrides", "children"};
    for (auto it = e.begin(); it != e.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) {
            ReadContext::Scope s(ctx, it.key());
            ctx.warning("unknown key in an object entry");
        }
    }
}

}  // namespace

std::vector<SceneObject*> buildObjects(const Json& document, Scene& scene, ReadContext& ctx) {
    std::vector<SceneObject*> roots;
    if (!document.is_object()) {
        ctx.error(std::string("expected a document object, got ") + jsonTypeName(document));
        return roots;
    }
    auto objectsIt = document.find("objects");
    if (objectsIt == document.end() || !objectsIt->is_array()) {
        ctx.error("the document has no \"objects\" array");
        return roots;
    }
    std::vector<Entry> entries;
    flatten(*objectsIt, entries, ctx);

    // 1. Objects (and template instances) with their ids.
    createObjects(entries, scene, ctx);

    // 2. The tree: parents decided, over-deep chains cut, links made.
    std::vector<int> parentOf = decideParents(entries, ctx);
    const std::vector<int> depthOf = limitDepths(entries, parentOf, ctx);
    linkTree(entries, parentOf, depthOf);

    // 3. Object values and components.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PathGuard guard(ctx, entryPath(entries, static_cast<int>(i)));
        const Json& e = *entries[i].json;
        SceneObject& o = *entries[i].object;
        applyObjectValues(o, e, ctx);
        applyComponents(o, e, ctx);
        applyOverrides(o, e, ctx);
        warnUnknownObjectKeys(e, ctx);
    }

    // 4. References, now that every object exists.
    ctx.runDeferred();

    for (auto& entry : entries)
        if (!entry.object->parent()) roots.push_back(entry.object);
    for (SceneObject* r : roots) scene.settleActivity(*r);
    return roots;
}

}  // namespace engine
