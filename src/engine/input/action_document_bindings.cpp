// Reading action documents: bindings, composites, binding groups and processors.

#include "engine/input/action_document_reader.h"

namespace engine::input {

// Returns the lower-cased groups in the order written, repeats included; a missing or null field
// gives an empty list. Both accepted forms go through addAll, so one string inside an array may
// itself hold several groups separated by ';'.
std::vector<std::string> ActionDocumentReader::readGroups(const Json& object) {
    std::vector<std::string> out;
    auto it = object.find("groups");
    if (it == object.end() || it->is_null()) return out;
    Scope s(ctx_, "groups");
    // For "Gamepad; Touch;" the first cut is at 7 and gives "gamepad", the rest " Touch;" is
    // trimmed to "touch", and the empty remainder ends the loop. Blank pieces, as in "a;;b", are
    // dropped.
    auto addAll = [&out](std::string_view text) {
        while (!text.empty()) {
            const auto cut = text.find(';');
            std::string_view g = text.substr(0, cut);
            while (!g.empty() && g.front() == ' ') g.remove_prefix(1);
            while (!g.empty() && g.back() == ' ') g.remove_suffix(1);
            if (!g.empty()) out.push_back(lowerCase(g));
            // The npos case is needed to stop: cut + 1 would wrap round to 0 and the last group
            // would be read again forever.
            text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
        }
    };
    if (it->is_string()) {
        addAll(it->get_ref<const std::string&>());
    } else if (it->is_array()) {
        for (std::size_t i = 0; i < it->size(); ++i) {
            Scope si(ctx_, i);
            if ((*it)[i].is_string()) addAll((*it)[i].get_ref<const std::string&>());
            else error("a binding group is a string");
        }
    } else {
        error("expected a string of ';'-separated groups or an array of strings");
    }
    return out;
}

// A failure gives an empty list after counting an error, so callers use the result unchecked and
// leave the rejection to read().
std::vector<Processor> ActionDocumentReader::readProcessors(const Json& object) {
    std::string text;
    if (!readOptionalString(object, "processors", text)) return {};
    Scope s(ctx_, "processors");
    std::string problem;
    auto parsed = parseProcessors(text, &problem);
    if (!parsed) {
        error(problem);
        return {};
    }
    return *parsed;
}

// A mismatch only warns, so the binding is left out while the document still loads. A stick gives
// 2 values and is refused by an action that expects an axis, while the stick's x axis gives 1 and
// passes. With Any, ok simply stays true.
bool ActionDocumentReader::fits(const InputAction& action, std::uint8_t dims, const std::string& what) {
    bool ok = true;
    switch (action.expectedControl()) {
        case ExpectedControl::Any: break;
        case ExpectedControl::Axis:
        case ExpectedControl::Button: ok = dims == 1; break;
        case ExpectedControl::Vector2: ok = dims == 2; break;
        case ExpectedControl::Vector3: ok = dims == 3; break;
    }
    if (!ok)
        warning(str(what, " gives ", static_cast<int>(dims), " value(s) but action \"", action.name(),
                    "\" expects ", action.expectedControl() == ExpectedControl::Vector2   ? "a 2D vector"
                                   : action.expectedControl() == ExpectedControl::Vector3 ? "a 3D vector"
                                                                                          : "a single value",
                    "; binding skipped"));
    return ok;
}

// The caller must have checked that "composite" is present. False means the binding must not be
// added, either because an error was counted or because no part was usable, which only warns.
bool ActionDocumentReader::readComposite(const Json& binding, InputBinding& out) {
    std::string problem;
    {
        Scope s(ctx_, "composite");
        if (!binding["composite"].is_string()) {
            error("a composite is named by a string, e.g. \"axis\"");
            return false;
        }
        // This comes before the parts because their names are looked up by the kind it stores in
        // out.composite.
        if (!parseComposite(binding["composite"].get<std::string>(), out.composite, out.params, &problem)) {
            error(problem);
            return false;
        }
    }
    if (binding.contains("path")) {
        Scope s(ctx_, "path");
        error("a composite takes its controls from \"parts\", not \"path\"");
        return false;
    }
    auto parts = binding.find("parts");
    if (parts == binding.end() || !parts->is_array()) {
        error("a composite needs an array \"parts\"");
        return false;
    }
    for (std::size_t i = 0; i < parts->size(); ++i) {
        Scope sp(ctx_, "parts");
        Scope si(ctx_, i);
        const Json& pj = (*parts)[i];
        if (!pj.is_object()) {
            error("a composite part is an object with \"name\" and \"path\"");
            continue;
        }
        checkKeys(pj, {"name", "path", "groups", "processors", "id"});
        BindingPart part;
        std::string name, path;
        if (!readOptionalString(pj, "name", name) || !readOptionalString(pj, "path", path)) continue;
        if (!compositePartByName(out.composite, name, part.part)) {
            Scope sn(ctx_, "name");
            error(str("\"", name, "\" is not a part of this composite (",
                      out.composite == CompositeKind::Axis ? "negative, positive" : "up, down, left, right", ")"));
            continue;
        }
        part.groups = readGroups(pj);
        part.processors = readProcessors(pj);
        Scope sq(ctx_, "path");
        auto parsed = parseControlPath(path, &problem);
        // A path that does not resolve costs only this part, whereas a wrong part name above
        // counts as an error and rejects the document.
        if (!parsed) {
            warning(str("unknown control path: ", problem, "; part skipped"));
            continue;
        }
        // Each part supplies a single number, so a whole stick with its 2 values is turned away
        // here while one of its axes or directions is accepted.
        if (parsed->info().dims() != 1) {
            warning(str("\"", path, "\" is not a single value and cannot be a composite part; part skipped"));
            continue;
        }
        part.path = std::move(*parsed);
        out.parts.push_back(std::move(part));
    }
    // An empty "parts" array ends up here too. One usable part is enough to keep the composite.
    if (out.parts.empty()) {
        warning("the composite has no usable part; binding skipped");
        return false;
    }
    return true;
}

void ActionDocumentReader::readBinding(const Json& bj, InputAction& action) {
    if (!bj.is_object()) {
        error("a binding is an object with \"path\" or \"composite\"");
        return;
    }
    checkKeys(bj, {"path", "composite", "parts", "groups", "processors", "id", "name"});
    InputBinding b;
    // Taken before any field opens its own scope, so it records the position of the binding
    // itself.
    b.where = ctx_.where();
    b.groups = readGroups(bj);
    b.processors = readProcessors(bj);
    // Tested ahead of "path", so a binding with both fields goes to readComposite, which refuses
    // the combination.
    if (bj.contains("composite")) {
        if (!readComposite(bj, b)) return;
        // An axis composite counts as one value and the up/down/left/right kind as two.
        if (!fits(action, b.composite == CompositeKind::Axis ? 1 : 2, "the composite")) return;
        action.addBinding(std::move(b));
        return;
    }
    std::string path;
    if (!bj.contains("path")) {
        error("a binding needs a \"path\" (or a \"composite\" with \"parts\")");
        return;
    }
    if (!readOptionalString(bj, "path", path)) return;
    Scope s(ctx_, "path");
    std::string problem;
    auto parsed = parseControlPath(path, &problem);
    if (!parsed) {
        warning(str("unknown control path: ", problem, "; binding skipped"));
        return;
    }
    // The check reads parsed, so it has to come before the next line moves the path out.
    if (!fits(action, parsed->info().dims(), "\"" + path + "\"")) return;
    b.path = std::move(*parsed);
    action.addBinding(std::move(b));
}

}  // namespace engine::input
