#pragma once
// Named resources under the asset folder:
//   prefabs/NAME.json   templates (object trees), loaded once into a template scene
//   data/NAME.json      data assets ({"type": ..., "fields": {...}})
//   scenes/NAME.json    scenes; scenes/build.json lists the build's scenes in order
// The asset folder is $SANDBOX_ASSETS when set, else the one the program was built with.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/scene.h"

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

// Reads and parses a JSON file. On failure returns nullopt and sets `error` to
// "<file>:<line>:<column>: <what>" (or "<file>: cannot be read").
std::optional<Json> readJsonFile(const std::filesystem::path& file, std::string& error);
std::optional<Json> parseJsonText(const std::string& text, const std::string& file, std::string& error);

class Resources {
public:
    Resources();
    ~Resources();

    std::filesystem::path root() const { return root_; }
    void setRoot(std::filesystem::path root);  // forgets everything loaded from the old one

    // Names are plain names below root/prefabs or root/data ("hatchback", "cars/hatchback"): one
    // with "..", ".", an empty or absolute part is refused (logged), so data cannot reach files
    // outside the root.
    // The template root of a prefab, or nullptr (logged) when it is missing or broken.
    SceneObject* prefab(const std::string& name);
    // A data asset by name, or nullptr (logged).
    DataAsset* asset(const std::string& name);
    template <class T>
    T* asset(const std::string& name) {
        return dynamic_cast<T*>(asset(name));
    }
    // Registers a template built in code (tests, generators).
    void addPrefab(const std::string& name, SceneObject* templateRoot);
    void addAsset(const std::string& name, std::unique_ptr<DataAsset> asset);

    // The build's ordered scene list (scenes/build.json: {"scenes": [names]}).
    const std::vector<std::string>& buildScenes();
    std::filesystem::path scenePath(const std::string& name) const;

    Scene& templates() { return *templates_; }
    void clear();

private:
    std::filesystem::path root_;
    std::unique_ptr<Scene> templates_;
    std::map<std::string, Handle<SceneObject>> prefabs_;
    std::map<std::string, std::unique_ptr<DataAsset>> assets_;
    std::set<std::string> failed_;   // reported once
    std::set<std::string> loading_;  // to refuse prefabs that contain themselves
    std::optional<std::vector<std::string>> buildScenes_;
};

Resources& resources();
std::filesystem::path defaultAssetRoot();

}  // namespace engine
