/*
 * Turns names into loaded objects: prefab templates, data assets and the build's scene list, each
 * read from JSON below one root folder and kept for later calls. A lookup tries the cache, then
 * the set of known failures, then checks the name, reads the file and builds the object. Failures
 * are remembered too, so a broken name is logged once and stays null until clear() or a matching
 * add call. Prefab objects live in the template scene and are reached through handles, while data
 * assets are owned by the map itself.
 */
#include "engine/core/resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/type_registry.h"

#ifndef SANDBOX_ASSET_DIR
#define SANDBOX_ASSET_DIR "assets"
#endif

namespace engine {

namespace {
// Line and column (both from 1) of a byte offset.
std::pair<std::size_t, std::size_t> lineColumn(const std::string& text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            // Columns count bytes, so a two-byte UTF-8 character moves the column by two.
            ++column;
        }
    }
    return {line, column};
}
}  // namespace

std::optional<Json> parseJsonText(const std::string& text, const std::string& file, std::string& error) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser's byte counts from 1 and points just past the offending character.
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        // For an "x" that opens the second line after "{" and two spaces, the parser reports byte
        // 5. The offset is then 4, and the walk over "{", the newline and the spaces gives 2:3.
        const auto [line, column] = lineColumn(text, offset);
        std::string what = e.what();
        // Drops the parser's own prefix, which holds a second position; a message without the
        // phrase is kept whole.
        if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
        error = str(file, ":", line, ":", column, ": ", what);
        return std::nullopt;
    } catch (const Json::exception& e) {
        // A number past what a double holds (1e400) is refused by the parser with a range error,
        // which carries no place; anything else it throws is a bad file all the same.
        std::string what = e.what();
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        error = str(file, ": ", what);
        return std::nullopt;
    }
}

std::optional<Json> readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // With an error code this call returns false instead of throwing, so a missing path falls
    // through to the open below and is reported there.
    if (std::filesystem::is_directory(file, ec)) {
        // Reading a folder "succeeds" with no bytes, which would be reported as bad JSON.
        error = file.string() + ": is a folder, not a file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    return parseJsonText(buffer.str(), file.string(), error);
}

std::filesystem::path defaultAssetRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SANDBOX_ASSETS"); env && *env) return env;
    return SANDBOX_ASSET_DIR;
}

Resources::Resources() : root_(defaultAssetRoot()), templates_(std::make_unique<Scene>(Scene::Kind::Templates)) {}

Resources::~Resources() = default;

void Resources::setRoot(std::filesystem::path root) {
    clear();
    root_ = std::move(root);
}

// Destroys the assets and the template scene, so pointers from prefab() and asset(), and
// references from templates() or buildScenes(), must not be kept across this call. Entries
// registered in code are forgotten as well.
void Resources::clear() {
    prefabs_.clear();
    assets_.clear();
    failed_.clear();
    buildScenes_.reset();
    templates_ = std::make_unique<Scene>(Scene::Kind::Templates);
}

namespace {

// A name from a data file stands for a file inside one folder of the assets root: plain
// segments joined by '/', so no name reaches a file elsewhere on the disk ("../", "/etc/...").
bool isPlainName(const std::string& name) {
    if (name.empty() || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find('/', start);
        // "cars/hatchback" yields "cars", then "hatchback", and passes. "/etc" yields an empty
        // first segment and "cars/" an empty last one, so both are refused; the ':' test stops
        // drive prefixes such as "C:".
        const std::string segment = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.find(':') != std::string::npos) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

SceneObject* Resources::prefab(const std::string& name) {
    // An entry whose handle tests false is no hit: the name is loaded afresh and the entry
    // overwritten.
    if (auto it = prefabs_.find(name); it != prefabs_.end() && it->second) return it->second.get();
    if (failed_.count(name)) return nullptr;
    // If building "a" leads to "b" and back to "a", the inner call ends here instead of recursing
    // forever. The name is not marked as failed, because the outer load of "a" is still under way
    // and may succeed.
    if (loading_.count(name)) {
        log::error("Prefab \"" + name + "\" contains itself");
        return nullptr;
    }
    if (!isPlainName(name)) {
        log::error("Prefab \"" + name + "\" cannot be loaded: a prefab name is a plain name inside " +
                   (root_ / "prefabs").string() + ", without \"..\", \".\", empty or absolute parts");
        failed_.insert(name);
        return nullptr;
    }
    // The suffix is appended as text, so "car.v2" gives car.v2.json; replacing the extension would
    // give car.json.
    const auto file = root_ / "prefabs" / (name + ".json");
    std::string err;
    auto doc = readJsonFile(file, err);
    if (!doc) {
        log::error("Prefab \"" + name + "\" cannot be loaded: " + err);
        failed_.insert(name);
        return nullptr;
    }
    // Must be set before the objects are built, since nested lookups happen in there, and removed
    // before the returns below, or later loads of this name would be taken for a cycle.
    loading_.insert(name);
    ReadContext ctx(file.string());
    auto roots = buildObjects(*doc, *templates_, ctx);
    loading_.erase(name);
    if (roots.empty()) {
        log::error("Prefab \"" + name + "\" has no objects");
        failed_.insert(name);
        return nullptr;
    }
    if (roots.size() > 1) {
        log::warning(str(file.string(), ": a prefab has one root; the other ", roots.size() - 1, " are ignored"));
        // Starts at 1 to keep the first root, the one that is cached and returned.
        for (std::size_t i = 1; i < roots.size(); ++i) templates_->destroy(*roots[i]);
        templates_->processDestroyed();
    }
    prefabs_[name] = Handle<SceneObject>(roots.front());
    return roots.front();
}

// The name is not checked, since no path is made from it and prefab() looks in the map before it
// tests the name. Clearing the failure keeps the two records in step.
void Resources::addPrefab(const std::string& name, SceneObject* templateRoot) {
    prefabs_[name] = Handle<SceneObject>(templateRoot);
    failed_.erase(name);
}

DataAsset* Resources::asset(const std::string& name) {
    // A hit may be an asset whose fields are still being read. If "a" refers to "b" and "b" back
    // to "a", the inner lookup gets the same pointer: it can be stored, but its values may not be
    // filled in yet.
    if (auto it = assets_.find(name); it != assets_.end()) return it->second.get();
    // The prefix keeps a failed asset apart from a prefab of the same name, as both share one set.
    if (failed_.count("asset:" + name)) return nullptr;
    if (!isPlainName(name)) {
        log::error("Data asset \"" + name + "\" cannot be loaded: an asset name is a plain name inside " +
                   (root_ / "data").string() + ", without \"..\", \".\", empty or absolute parts");
        failed_.insert("asset:" + name);
        return nullptr;
    }
    const auto file = root_ / "data" / (name + ".json");
    std::string err;
    auto doc = readJsonFile(file, err);
    auto fail = [&](const std::string& why) -> DataAsset* {
        log::error("Data asset \"" + name + "\" cannot be loaded: " + why);
        failed_.insert("asset:" + name);
        return nullptr;
    };
    if (!doc) return fail(err);
    // The order of the tests matters: indexing a non-object by key throws, and indexing a missing
    // key would insert a null.
    if (!doc->is_object() || !(*doc).contains("type") || !(*doc)["type"].is_string())
        return fail(file.string() + ": expected {\"type\": name, \"fields\": {...}}");
    auto made = typeRegistry().makeAsset((*doc)["type"].get<std::string>());
    if (!made) return fail(file.string() + ": unknown data asset type \"" + (*doc)["type"].get<std::string>() + "\"");
    made->setName(name);
    DataAsset* raw = made.get();
    // Registered before its fields are read, so assets may refer to each other.
    assets_[name] = std::move(made);
    // Without "fields" the asset stays as it was constructed and still counts as loaded.
    if (auto it = doc->find("fields"); it != doc->end()) {
        ReadContext ctx(file.string());
        ReadContext::Scope s(ctx, "fields");
        readFields([raw](Fields& f) { raw->reflect(f); }, *it, ctx);
        ctx.runDeferred();
    }
    return raw;
}

// The asset must not be null, as it is named before it is stored. Replacing an existing name
// destroys the old asset, along with any pointer handed out for it.
void Resources::addAsset(const std::string& name, std::unique_ptr<DataAsset> asset) {
    asset->setName(name);
    assets_[name] = std::move(asset);
    failed_.erase("asset:" + name);
}

const std::vector<std::string>& Resources::buildScenes() {
    if (buildScenes_) return *buildScenes_;
    // Set before reading, so a missing or malformed file leaves an empty list that later calls
    // return without another read or log.
    buildScenes_.emplace();
    const auto file = root_ / "scenes" / "build.json";
    std::string err;
    auto doc = readJsonFile(file, err);
    if (!doc) {
        log::error("The build's scene list cannot be loaded: " + err);
        return *buildScenes_;
    }
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        log::error(file.string() + ": expected {\"scenes\": [names]}");
        return *buildScenes_;
    }
    for (const auto& s : (*doc)["scenes"]) {
        // Bad entries are skipped one by one: ["a", 3, "b"] gives "a" and "b" and one error.
        if (s.is_string()) buildScenes_->push_back(s.get<std::string>());
        else log::error(file.string() + ": a scene name is not a string");
    }
    return *buildScenes_;
}

std::filesystem::path Resources::scenePath(const std::string& name) const {
    return root_ / "scenes" / (name + ".json");
}

Resources& resources() {
    // Built on the first call, which is when the environment variable is read; changing it later
    // has no effect on this object.
    static Resources r;
    return r;
}

}  // namespace engine
