#pragma once
// Maps the type names used in data files to factories for components and data
// assets. Each library registers its own types with one function
// (registerEngineTypes, ...), called by the program and by tests; nothing relies
// on static initialisers, which static libraries would drop.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/data_asset.h"

namespace engine {

class TypeRegistry {
public:
    template <class T>
    void addComponent() {
        components_[T::kTypeName] = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    template <class T>
    void addAsset() {
        assets_[T::kTypeName] = [] { return std::unique_ptr<DataAsset>(std::make_unique<T>()); };
    }
    std::unique_ptr<Component> makeComponent(const std::string& type) const;  // nullptr when unknown
    std::unique_ptr<DataAsset> makeAsset(const std::string& type) const;
    bool hasComponent(const std::string& type) const { return components_.count(type) != 0; }
    std::vector<std::string> componentNames() const;

private:
    std::map<std::string, std::function<std::unique_ptr<Component>()>> components_;
    std::map<std::string, std::function<std::unique_ptr<DataAsset>()>> assets_;
};

TypeRegistry& typeRegistry();

}  // namespace engine
