/*
 * Creates components and data assets by running the factory stored under a type name, or returns
 * nullptr when the name is unknown.
 */
#include "engine/core/type_registry.h"

namespace engine {

std::unique_ptr<Component> TypeRegistry::makeComponent(const std::string& type) const {
    auto it = components_.find(type);
    return it == components_.end() ? nullptr : it->second();
}

std::unique_ptr<DataAsset> TypeRegistry::makeAsset(const std::string& type) const {
    auto it = assets_.find(type);
    return it == assets_.end() ? nullptr : it->second();
}

std::vector<std::string> TypeRegistry::componentNames() const {
    std::vector<std::string> out;
    // The map is ordered by key, so the names come out sorted whatever the registration order.
    for (const auto& [name, _] : components_) out.push_back(name);
    return out;
}

TypeRegistry& typeRegistry() {
    static TypeRegistry registry;
    return registry;
}

}  // namespace engine
