#pragma once
// The views of a replay: the player's own camera presets, a free camera flown with
// the keyboard and mouse, and trackside cameras that watch the car go by and cut to
// the next one ahead once it has passed.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"

namespace app {

class ReplayCameras {
public:
    enum class Mode { Player, Free, Trackside };
    static constexpr float kTracksideAhead = 45.0f;   // metres ahead of the car a camera is put up
    static constexpr float kTracksideSide = 9.0f;     // metres to the side of its path
    static constexpr float kTracksideHeight = 2.5f;
    static constexpr float kTracksideCutBehind = 25.0f;  // cut once the car is this far past

    Mode mode() const { return mode_; }
    std::string modeName() const;
    void setMode(engine::Scene& scene, Mode mode);
    // The player's camera rig goes to its next preset (and becomes the view).
    void nextPlayerPreset(engine::Scene& scene);

    // Free camera: movement in its own axes (x right, y up, z forward, -1..1 each)
    // and turning (yaw right, pitch up, in degrees) for this frame.
    void flyFree(const glm::vec3& move, float yawDegrees, float pitchDegrees, float seconds);

    // Once per drawn frame: follows the watched car (the first player's, else the first car).
    void update(engine::Scene& scene);
    int tracksideCuts() const { return cuts_; }
    const engine::Camera* camera() const { return camera_.get(); }

private:
    engine::Camera* ensureCamera(engine::Scene& scene);
    void enableGameCameras(engine::Scene& scene, bool on);
    void apply(engine::Scene& scene);  // our view or the game's, as the mode says
    bool watchedCar(engine::Scene& scene, glm::vec3& position, glm::vec3& velocity) const;

    Mode mode_ = Mode::Player;
    engine::Handle<engine::Camera> camera_;
    std::vector<engine::Handle<engine::Camera>> switchedOff_;  // the game's views, while ours is on
    glm::vec3 freePosition_{0.0f};
    float freeYaw_ = 0.0f, freePitch_ = -10.0f;
    bool freePlaced_ = false;
    bool tracksidePlaced_ = false;
    glm::vec3 tracksidePosition_{0.0f};
    glm::vec3 tracksideAlong_{0.0f, 0.0f, 1.0f};  // the car's heading when the camera was put up
    int cuts_ = 0;
};

}  // namespace app
