#pragma once
// Reader of action documents (format in action_collection.h), private to the
// input layer. Structural problems reject the document; bindings that cannot
// work on any device are reported as warnings and left out, so one stale path
// never costs the player every other control.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/input/action_collection.h"

namespace engine::input {

class ActionDocumentReader {
public:
    explicit ActionDocumentReader(std::string_view documentName) : ctx_(std::string(documentName)) {}

    std::unique_ptr<ActionCollection> read(const Json& doc, InputSystem* system);

private:
    using Scope = ReadContext::Scope;
    void error(std::string_view message) {
        ++errors_;
        log::error(str(ctx_.file(), ": ", ctx_.where(), ": ", message));
    }
    void warning(std::string_view message) { log::warning(str(ctx_.file(), ": ", ctx_.where(), ": ", message)); }
    std::unique_ptr<ActionCollection> reject() {
        log::error(str(ctx_.file(), ": action document rejected (", errors_, errors_ == 1 ? " problem)" : " problems)"));
        return nullptr;
    }
    void checkKeys(const Json& object, std::initializer_list<const char*> known);
    bool readName(const Json& object, const char* what, std::set<std::string>& taken, std::string& out);
    bool readOptionalString(const Json& object, const char* key, std::string& out);
    std::vector<std::string> readGroups(const Json& object);
    std::vector<Processor> readProcessors(const Json& object);
    void readMap(const Json& map, ActionCollection& collection, std::set<std::string>& names);
    void readAction(const Json& action, ActionMap& map, std::set<std::string>& names);
    void readBinding(const Json& binding, InputAction& action);
    bool readComposite(const Json& binding, InputBinding& out);
    bool fits(const InputAction& action, std::uint8_t dims, const std::string& what);
    void readScheme(const Json& scheme, ActionCollection& collection, std::set<std::string>& names);

    ReadContext ctx_;
    int errors_ = 0;
};

}  // namespace engine::input
