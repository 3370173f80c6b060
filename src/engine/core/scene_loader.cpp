#include "engine/core/scene_loader.h"

#include <functional>
#include <map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace {

struct Entry {
    const Json* json;
    std::vector<std::string> path;  // JSON path of the entry
    int nestedParent;               // index of the enclosing entry, or -1
    SceneObject* object = nullptr;
};

void flatten(const Json& list, std::vector<std::string> path, int parent, std::vector<Entry>& out, ReadContext& ctx) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto p = path;
        p.push_back(std::to_string(i));
        const Json& e = list[i];
        if (!e.is_object()) {
            std::string where;
            for (auto& s : p) where += "/" + s;
            ctx.error(str("object entry ", where, " is not an object (", jsonTypeName(e), ")"));
            continue;
        }
        const int index = static_cast<int>(out.size());
        out.push_back({&e, p, parent});
        if (auto it = e.find("children"); it != e.end()) {
            if (!it->is_array()) {
                std::string where;
                for (auto& s : p) where += "/" + s;
                ctx.error(str(where, "/children: expected an array, got ", jsonTypeName(*it)));
                continue;
            }
            auto cp = p;
            cp.push_back("children");
            flatten(*it, cp, index, out, ctx);
        }
    }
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

Component* applyComponentEntry(SceneObject& object, const Json& entry, ReadContext& ctx, bool preferExisting) {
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
        if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields") {
            ReadContext::Scope s(ctx, it.key());
            ctx.warning("unknown key in a component entry");
        }
    }
    return target;
}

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
    flatten(*objectsIt, {"objects"}, -1, entries, ctx);

    // 1. Objects (and template instances) with their ids.
    std::map<long long, std::string> idPlaces;
    for (auto& entry : entries) {
        PathGuard guard(ctx, entry.path);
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
                std::string here;
                for (auto& p : entry.path) here += "/" + p;
                if (auto [pos, fresh] = idPlaces.emplace(id, here); !fresh) {
                    ctx.error(str("duplicate id ", id, " (first used by ", pos->second, "); references reach the first"));
                } else {
                    ctx.ids()[id] = entry.object;
                }
            }
        }
    }

    // 2. Tree: nesting, then "parent" ids; a link that would close a cycle is refused.
    for (auto& entry : entries) {
        PathGuard guard(ctx, entry.path);
        const Json& e = *entry.json;
        SceneObject* parent = nullptr;
        if (entry.nestedParent >= 0) parent = entries[static_cast<std::size_t>(entry.nestedParent)].object;
        if (auto it = e.find("parent"); it != e.end() && !it->is_null()) {
            ReadContext::Scope s(ctx, "parent");
            if (entry.nestedParent >= 0) {
                ctx.error("a nested object cannot name another parent");
            } else if (!it->is_number_integer()) {
                ctx.error(std::string("expected a parent id, got ") + jsonTypeName(*it));
            } else if (auto found = ctx.ids().find(it->get<long long>()); found == ctx.ids().end()) {
                ctx.error(str("parent id ", it->get<long long>(), " does not exist; the object stays at the root"));
            } else {
                parent = found->second;
            }
        }
        if (parent && !entry.object->transform().setParent(&parent->transform(), false)) {
            ReadContext::Scope s(ctx, entry.nestedParent >= 0 ? "children" : "parent");
            ctx.error("parent cycle: the parent is this object or one of its descendants; the object stays at the root");
        }
    }

    // 3. Object values and components.
    for (auto& entry : entries) {
        PathGuard guard(ctx, entry.path);
        const Json& e = *entry.json;
        SceneObject& o = *entry.object;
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
        if (readMember(e, "position", v, ctx)) o.transform().setLocalPosition(v);
        glm::quat q = o.transform().localRotation();
        if (readMember(e, "rotation", q, ctx)) o.transform().setLocalRotation(q);
        v = o.transform().localScale();
        if (readMember(e, "scale", v, ctx)) o.transform().setLocalScale(v);

        const bool instance = e.contains("prefab");
        if (auto it = e.find("components"); it != e.end()) {
            ReadContext::Scope s(ctx, "components");
            if (!it->is_array()) {
                ctx.error(std::string("expected an array, got ") + jsonTypeName(*it));
            } else {
                for (std::size_t i = 0; i < it->size(); ++i) {
                    ReadContext::Scope si(ctx, i);
                    applyComponentEntry(o, (*it)[i], ctx, instance);
                }
            }
        }
        if (auto it = e.find("overrides"); it != e.end()) {
            ReadContext::Scope s(ctx, "overrides");
            if (!it->is_array()) {
                ctx.error(std::string("expected an array, got ") + jsonTypeName(*it));
            } else {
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
                    Json entryOnly = ov;
                    if (entryOnly.is_object()) entryOnly.erase("path");
                    applyComponentEntry(*target, entryOnly, ctx, true);
                }
            }
        }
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

    // 4. References, now that every object exists.
    ctx.runDeferred();

    for (auto& entry : entries)
        if (!entry.object->parent()) roots.push_back(entry.object);
    for (SceneObject* r : roots) scene.settleActivity(*r);
    return roots;
}

}  // namespace engine
