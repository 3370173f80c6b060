/*
 * Drives one run of the game: each frame() call advances time, then walks the passes of a single
 * Scene with the registered hooks in between. A scene load refills that same Scene object instead
 * of replacing it, so a reference from scene() outlives loads. Requested loads wait in one pending
 * slot until the end of a frame, when no pass is iterating. The free functions at the end reach
 * the scene through the newest live Runtime.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Live runtimes, newest last; they may end in any order.
std::vector<Runtime*>& liveRuntimes() {
    static std::vector<Runtime*> list;
    return list;
}
}  // namespace

Runtime::Runtime() : scene_(std::make_unique<Scene>()) { liveRuntimes().push_back(this); }

Runtime::~Runtime() {
    // Cleared while this runtime is still listed, so that destruction callbacks asking for
    // Runtime::current() still find one.
    scene_->clear();
    std::erase(liveRuntimes(), this);
}

Runtime* Runtime::current() { return liveRuntimes().empty() ? nullptr : liveRuntimes().back(); }

void Runtime::addHook(Hook stage, std::function<void()> fn) { hooks_.emplace_back(stage, std::move(fn)); }

void Runtime::runHooks(Hook stage) {
    for (auto& [s, fn] : hooks_)
        if (s == stage) fn();
}

bool Runtime::loadSceneNow(const std::string& nameOrPath, std::string* error) {
    std::filesystem::path file;
    std::string name;
    int index = -1;
    // A slash or a .json ending makes this a path: "levels/dock.json" gives the name "dock" and
    // leaves the index at -1. A bare name outside the build list also keeps -1, but its file is
    // still tried.
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json")) {
        file = nameOrPath;
        name = file.stem().string();
    } else {
        const auto& build = resources().buildScenes();
        if (auto it = std::find(build.begin(), build.end(), nameOrPath); it != build.end())
            index = static_cast<int>(it - build.begin());
        name = nameOrPath;
        file = resources().scenePath(name);
    }
    std::string err;
    auto doc = readJsonFile(file, err);
    if (!doc) {
        if (!std::filesystem::exists(file)) err = "unknown scene \"" + nameOrPath + "\" (no file " + file.string() + ")";
        log::error("Scene cannot be loaded: " + err);
        if (error) *error = err;
        return false;
    }
    // A document with nothing to build is refused as a whole, before the old scene goes: an
    // empty world from a wrong file would look like success.
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        err = file.string() + ": not a scene: expected an object with an \"objects\" array, got " +
              (doc->is_object() ? (doc->contains("objects") ? std::string("\"objects\" as ") + jsonTypeName((*doc)["objects"])
                                                            : std::string("an object without \"objects\""))
                                : std::string(jsonTypeName(*doc)));
        log::error("Scene cannot be loaded: " + err);
        if (error) *error = err;
        return false;
    }
    // The old scene goes first, except its survivors.
    for (SceneObject* r : scene_->rootObjects())
        if (!r->survivesSceneLoad()) scene_->destroy(*r);
    // Frees the old objects before the new ones are built. Only roots were asked whether they
    // survive, so a child stays or goes with its root.
    scene_->processDestroyed();

    ReadContext ctx(file.string());
    auto roots = buildObjects(*doc, *scene_, ctx);
    // Set before bringToLife, so that creation callbacks in the new scene already read its name,
    // index and load count.
    sceneName_ = name;
    sceneIndex_ = index;
    sceneSource_ = nameOrPath;
    ++sceneLoads_;
    scene_->bringToLife(roots);
    return true;
}

void Runtime::requestSceneLoad(const std::string& name) {
    // There is one slot: a later request in the same frame replaces an earlier one.
    pendingLoad_ = name;
    loadPending_ = true;
}

void Runtime::requestSceneLoad(int buildIndex) {
    const auto& build = resources().buildScenes();
    // With 3 scenes, 0 to 2 are accepted. A refused index leaves an earlier pending request in
    // place.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(build.size())) {
        log::error(str("Scene index ", buildIndex, " is not in the build's scene list (", build.size(), " scenes)"));
        return;
    }
    requestSceneLoad(build[static_cast<std::size_t>(buildIndex)]);
}

void Runtime::applyPendingLoad() {
    if (!loadPending_) return;
    // Reset before the load, so that a request made by the new scene's creation code is kept and
    // carried out at the end of the next frame.
    loadPending_ = false;
    const std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    loadSceneNow(name);
}

void Runtime::frame(float unscaledDelta) {
    ++frames_;
    Time::beginFrame(unscaledDelta);
    Scene& s = *scene_;
    runHooks(Hook::Input);
    s.runStarts();
    // With a step of 0.02, fixed time at 0.04 and game time at 0.09, the loop runs two steps, to
    // 0.08, and leaves 0.01 for a later frame.
    const double step = Time::fixedDeltaTime();
    // Fixed steps catch up with game time; both are kept in doubles so the
    // count per second does not drift.
    while (Time::exactFixedTime() + step <= Time::exactTime() + 1e-9) {
        Time::beginFixedStep();
        runHooks(Hook::BeforeFixedStep);
        s.runFixedStep();
        runHooks(Hook::FixedStep);
        Time::endFixedStep();
        ++fixedSteps_;
    }
    s.runStarts();
    s.runFrame();
    runHooks(Hook::Frame);
    s.routines().resumeFrameWaits();
    s.runAfterFrame();
    s.runSystemsBeforeDrawing();
    runHooks(Hook::Draw);
    s.runSystemsAfterDrawing();
    s.routines().resumeEndOfFrameWaits();
    s.processDestroyed();
    applyPendingLoad();
}

Scene& activeScene() {
    Runtime* r = Runtime::current();
    assert(r && "no runtime");
    return r->scene();
}

void loadScene(const std::string& name) {
    if (Runtime* r = Runtime::current()) r->requestSceneLoad(name);
}
void loadScene(int buildIndex) {
    if (Runtime* r = Runtime::current()) r->requestSceneLoad(buildIndex);
}

SceneObject* instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent) {
    return activeScene().clone(original, position, rotation, parent);
}

SceneObject* instantiate(const SceneObject& original, SceneObject* parent) { return activeScene().clone(original, parent); }

void destroy(SceneObject& object) { activeScene().destroy(object); }
void destroy(Component& component) {
    // Asks the component's own scene, because Scene::destroy ignores a component that belongs to
    // another one.
    component.scene().destroy(component);
}

}  // namespace engine
