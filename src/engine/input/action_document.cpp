// Reading action documents: maps, actions, control schemes and the entry points.

#include "engine/core/resources.h"
#include "engine/input/action_document_reader.h"
#include "engine/input/input_system.h"

namespace engine::input {

// Keys are compared case-sensitively, so "Name" is reported even where "name" is known. This only
// warns and leaves errors_ alone, so an extra field never gets a document rejected.
void ActionDocumentReader::checkKeys(const Json& object, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) warning(str("unknown field \"", key, "\" ignored"));
    }
}

// A missing or null field returns true and leaves out untouched, so whatever the caller stored
// there beforehand is the default; readAction presets type to "value" this way. False means an
// error has already been counted and logged.
bool ActionDocumentReader::readOptionalString(const Json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    Scope s(ctx_, key);
    if (!it->is_string()) {
        error("expected a string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// taken holds the lower-cased names of the siblings accepted so far, so "Fire" and "fire" collide,
// which keeps the case-insensitive lookup in ActionMap::findAction unambiguous. A name enters the
// set only after the earlier checks pass, and out may already be filled when this returns false.
bool ActionDocumentReader::readName(const Json& object, const char* what, std::set<std::string>& taken,
                                    std::string& out) {
    auto it = object.find("name");
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
        error(str("a ", what, " needs a non-empty \"name\""));
        return false;
    }
    out = it->get<std::string>();
    Scope s(ctx_, "name");
    if (out.find('/') != std::string::npos) {
        error(str("the ", what, " name \"", out, "\" must not contain '/'"));
        return false;
    }
    if (!taken.insert(lowerCase(out)).second) {
        error(str("a second ", what, " called \"", out, "\""));
        return false;
    }
    return true;
}






// The name, type and expected control are settled before addAction, so a mistake in one of them
// leaves the map without the action. Returning early skips just this action: its siblings are
// still read, and the counted error makes read() reject the document at the end.
void ActionDocumentReader::readAction(const Json& aj, ActionMap& map, std::set<std::string>& names) {
    if (!aj.is_object()) {
        error("an action is an object with a \"name\"");
        return;
    }
    checkKeys(aj, {"name", "type", "expectedControlType", "processors", "interactions", "bindings", "id"});
    std::string name, type = "value", expected, interactions;
    if (!readName(aj, "action", names, name)) return;
    if (!readOptionalString(aj, "type", type) || !readOptionalString(aj, "expectedControlType", expected) ||
        !readOptionalString(aj, "interactions", interactions))
        return;
    ActionType actionType;
    if (lowerCase(type) == "value") actionType = ActionType::Value;
    else if (lowerCase(type) == "button") actionType = ActionType::Button;
    else {
        Scope s(ctx_, "type");
        error(str("unknown action type \"", type, "\" (expected \"value\" or \"button\")"));
        return;
    }
    ExpectedControl control;
    const std::string e = lowerCase(expected);
    // A missing "expectedControlType" leaves expected empty and lands here too; fits() then
    // accepts a binding with any number of values.
    if (e.empty() || e == "any") control = ExpectedControl::Any;
    else if (e == "axis") control = ExpectedControl::Axis;
    else if (e == "button") control = ExpectedControl::Button;
    else if (e == "vector2") control = ExpectedControl::Vector2;
    else if (e == "vector3") control = ExpectedControl::Vector3;
    else {
        Scope s(ctx_, "expectedControlType");
        error(str("unknown control type \"", expected, "\" (expected axis, button, vector2, vector3 or \"\")"));
        return;
    }
    if (!interactions.empty()) {
        Scope s(ctx_, "interactions");
        warning("interactions are not supported; the default press behaviour applies");
    }
    // The action must exist before its bindings are read, because readBinding appends to it and
    // fits() asks it for the expected control.
    InputAction& action = map.addAction(name, actionType, control);
    action.setProcessors(readProcessors(aj));
    auto bindings = aj.find("bindings");
    if (bindings == aj.end() || bindings->is_null()) return;
    Scope s(ctx_, "bindings");
    if (!bindings->is_array()) {
        error("expected an array of bindings");
        return;
    }
    for (std::size_t i = 0; i < bindings->size(); ++i) {
        Scope si(ctx_, i);
        readBinding((*bindings)[i], action);
    }
}

void ActionDocumentReader::readMap(const Json& mj, ActionCollection& collection, std::set<std::string>& names) {
    if (!mj.is_object()) {
        error("an action map is an object with \"name\" and \"actions\"");
        return;
    }
    checkKeys(mj, {"name", "actions", "id"});
    std::string name;
    if (!readName(mj, "map", names, name)) return;
    // The map joins the collection before "actions" is checked. If that check fails, the
    // half-built map stays there until read() rejects the whole collection.
    collection.maps_.push_back(std::make_unique<ActionMap>(collection, name));
    ActionMap& map = *collection.maps_.back();
    auto actions = mj.find("actions");
    if (actions == mj.end() || !actions->is_array()) {
        error("an action map needs an array \"actions\"");
        return;
    }
    Scope s(ctx_, "actions");
    // Fresh for each map, so action names must be unique only within one map: two maps may both
    // have "Move", but one map cannot have "Move" and "move".
    std::set<std::string> actionNames;
    for (std::size_t i = 0; i < actions->size(); ++i) {
        Scope si(ctx_, i);
        readAction((*actions)[i], map, actionNames);
    }
}

void ActionDocumentReader::readScheme(const Json& sj, ActionCollection& collection, std::set<std::string>& names) {
    if (!sj.is_object()) {
        error("a control scheme is an object with a \"name\"");
        return;
    }
    checkKeys(sj, {"name", "bindingGroup", "devices", "id"});
    ControlScheme scheme;
    if (!readName(sj, "control scheme", names, scheme.name)) return;
    // Set before the optional read so that it acts as the default: a scheme named "Pad" without
    // "bindingGroup" gets the group "Pad".
    scheme.bindingGroup = scheme.name;
    if (!readOptionalString(sj, "bindingGroup", scheme.bindingGroup)) return;
    auto devices = sj.find("devices");
    if (devices != sj.end() && !devices->is_null()) {
        Scope s(ctx_, "devices");
        if (!devices->is_array()) {
            error("expected an array of devices");
            return;
        }
        // A malformed entry counts an error and the loop goes on, so several bad devices are
        // reported in one load.
        for (std::size_t i = 0; i < devices->size(); ++i) {
            Scope si(ctx_, i);
            const Json& dj = (*devices)[i];
            if (!dj.is_object() || !dj.contains("path") || !dj["path"].is_string()) {
                error("a scheme device is an object with a \"path\" like \"<Gamepad>\"");
                continue;
            }
            checkKeys(dj, {"path", "optional"});
            ControlScheme::Requirement r;
            if (dj.contains("optional")) {
                if (!dj["optional"].is_boolean()) {
                    Scope so(ctx_, "optional");
                    error("expected true or false");
                    continue;
                }
                r.optional = dj["optional"].get<bool>();
            }
            std::string problem;
            Scope sp(ctx_, "path");
            r.layout = parseLayoutPath(dj["path"].get<std::string>(), &problem);
            // A device path that does not resolve is a warning, not an error: the entry is dropped
            // and the scheme keeps its other devices. Entries pushed below therefore have a
            // non-null layout.
            if (!r.layout) {
                warning(problem + "; requirement skipped");
                continue;
            }
            scheme.devices.push_back(r);
        }
    }
    collection.schemes_.push_back(std::move(scheme));
}

// The helpers count problems in errors_ and carry on, and the collection is returned only if that
// count is still zero after the whole walk; warnings do not count. Only a root that is not an
// object, or a "maps" that is missing or not an array, ends the read early.
std::unique_ptr<ActionCollection> ActionDocumentReader::read(const Json& doc, InputSystem* system) {
    if (!doc.is_object()) {
        error("an action document is an object with \"maps\"");
        return reject();
    }
    checkKeys(doc, {"name", "maps", "controlSchemes"});
    std::string name = ctx_.file();
    // The result can be ignored: a wrong type has already raised errors_, which leads to rejection
    // below, and a missing name keeps the document name set above.
    readOptionalString(doc, "name", name);
    std::unique_ptr<ActionCollection> collection(new ActionCollection(name));
    auto maps = doc.find("maps");
    if (maps == doc.end() || !maps->is_array()) {
        error("an action document needs an array \"maps\"");
        return reject();
    }
    {
        // The enclosing block closes this scope before the schemes are read; otherwise their
        // messages would be placed under "maps".
        Scope s(ctx_, "maps");
        std::set<std::string> names;
        for (std::size_t i = 0; i < maps->size(); ++i) {
            Scope si(ctx_, i);
            readMap((*maps)[i], *collection, names);
        }
    }
    if (auto schemes = doc.find("controlSchemes"); schemes != doc.end() && !schemes->is_null()) {
        Scope s(ctx_, "controlSchemes");
        if (!schemes->is_array()) {
            error("expected an array of control schemes");
        } else {
            // Separate from the map names, so a scheme may share its name with a map.
            std::set<std::string> names;
            for (std::size_t i = 0; i < schemes->size(); ++i) {
                Scope si(ctx_, i);
                readScheme((*schemes)[i], *collection, names);
            }
        }
    }
    // This has to stay ahead of join(), so that a collection with errors is destroyed here without
    // having joined an input system.
    if (errors_ > 0) return reject();
    collection->join(system ? system : InputSystem::current());
    return collection;
}

// Each document gets its own reader, because errors_ is not reset by read() and a reused reader
// would carry over earlier problems.
std::unique_ptr<ActionCollection> ActionCollection::fromDocument(const Json& document, std::string_view documentName,
                                                                 InputSystem* system) {
    return ActionDocumentReader(documentName).read(document, system);
}

// Text that does not parse never reaches the reader, so the failure is logged here and gives
// nullptr, the same result as a rejected document.
std::unique_ptr<ActionCollection> ActionCollection::fromJson(std::string_view text, std::string_view documentName,
                                                             InputSystem* system) {
    std::string problem;
    auto doc = parseJsonText(std::string(text), std::string(documentName), problem);
    if (!doc) {
        log::error(str(problem, "; action document rejected"));
        return nullptr;
    }
    return fromDocument(*doc, documentName, system);
}

// The path text serves as the document name, so it heads the reader's messages and names the
// collection when the document has no "name".
std::unique_ptr<ActionCollection> ActionCollection::fromFile(const std::filesystem::path& file, InputSystem* system) {
    std::string problem;
    auto doc = readJsonFile(file, problem);
    if (!doc) {
        log::error(str(problem, "; action document rejected"));
        return nullptr;
    }
    return fromDocument(*doc, file.string(), system);
}

}  // namespace engine::input
