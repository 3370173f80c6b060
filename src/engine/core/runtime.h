#pragma once
// The frame loop and scene management of one run of the game.
//
// One frame, in order: platform and input hooks; starts; fixed steps while game
// time holds one (each: fixed-step callbacks, then the scene systems, i.e. the
// physics step with its collision and trigger callbacks); starts of components
// created during the steps; frame callbacks; frame and time routines;
// after-frame callbacks; draw hooks (between the systems' before- and
// after-drawing passes); end-of-frame routines; deferred destruction; then a
// requested scene load.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The newest runtime still alive (game code reaches the scene through it).
    static Runtime* current();

    Scene& scene() { return *scene_; }

    // Replaces the current scene now: objects not marked to survive are destroyed,
    // then the file's objects are created in file order, Early components first. `nameOrPath` is a name
    // from the build list (or any scenes/NAME.json) or a path to a scene file.
    // Returns false, with `error` set, when the file is missing or not JSON;
    // content errors are logged and the rest loads.
    bool loadSceneNow(const std::string& nameOrPath, std::string* error = nullptr);
    // The same at the end of the current frame; the rest of the frame runs in the old scene.
    void requestSceneLoad(const std::string& name);
    void requestSceneLoad(int buildIndex);
    const std::string& activeSceneName() const { return sceneName_; }
    int activeSceneIndex() const { return sceneIndex_; }  // -1 when not in the build list
    const std::string& activeSceneSource() const { return sceneSource_; }  // the name or path it was loaded by
    std::uint64_t sceneLoads() const { return sceneLoads_; }  // scenes loaded so far: tells a fresh scene

    // Input: before the starts of a frame. FixedStep: after each fixed step, once
    // its callbacks, the physics step and the collision callbacks are done (game
    // time is that step's). Draw: after the after-frame callbacks. BeforeFixedStep:
    // at the start of each fixed step, before any of its callbacks (game time is
    // that step's), where a recorder sees the controls the step will read.
    // Frame: after the frame callbacks, before the routines that wait for a frame.
    enum class Hook { Input, FixedStep, Draw, BeforeFixedStep, Frame };
    void addHook(Hook stage, std::function<void()> fn);

    // Runs one frame that lasted `unscaledDelta` real seconds.
    void frame(float unscaledDelta);
    std::uint64_t frames() const { return frames_; }
    std::uint64_t fixedSteps() const { return fixedSteps_; }

    // Whether the frames become pictures: true unless a null renderer was installed
    // (headless runs). Work that only shapes the picture may then be left out.
    bool drawsPictures() const { return drawsPictures_; }
    void setDrawsPictures(bool draws) { drawsPictures_ = draws; }

private:
    void runHooks(Hook stage);
    void applyPendingLoad();

    std::unique_ptr<Scene> scene_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::string sceneSource_;
    std::uint64_t sceneLoads_ = 0;
    std::string pendingLoad_;
    bool loadPending_ = false;
    std::vector<std::pair<Hook, std::function<void()>>> hooks_;
    std::uint64_t frames_ = 0;
    std::uint64_t fixedSteps_ = 0;
    bool drawsPictures_ = true;
};

// Shortcuts for game code.
Scene& activeScene();
void loadScene(const std::string& name);
void loadScene(int buildIndex);
SceneObject* instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent = nullptr);
SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
void destroy(SceneObject& object);
void destroy(Component& component);

}  // namespace engine
