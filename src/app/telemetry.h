#pragma once
// Per-step telemetry of every car as JSON lines, one object per car per fixed
// step, written after the physics step:
//   {"t", "car", "pos", "rot" (quaternion x, y, z, w), "yaw" (degrees about +Y, 0 along +Z,
//    positive towards +X), "vel", "speed", "rpm", "gear", "velocityAngle", "steer",
//    "wheels": [{"grounded", "rpm", "forwardSlip", "sidewaysSlip", "temperature",
//                "load" (N, 0 in the air), "ground"}],
//    "objects" (the scene's live objects, so long runs can tell debris piling up),
//    and for deformable cars "parts", "detachables" and "meshes" (app/damage_telemetry.h)}
// Readers ignore fields they do not know, so fields can be added.

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/damage_telemetry.h"
#include "engine/core/scene.h"

namespace vehicle {
class CarController;
}

namespace app {

// The telemetry line of one car now.
nlohmann::json carTelemetry(vehicle::CarController& car);

class TelemetryWriter : public engine::SceneSystem {
public:
    explicit TelemetryWriter(engine::Scene& scene) : scene_(&scene) {}
    ~TelemetryWriter() override;
    // Opens (truncates) the file; false with `error` set when it cannot be written.
    bool open(const std::string& path, std::string& error);
    void afterFixedCallbacks() override;
    // Writes out what is buffered and closes the file; false with `error` set when any line
    // could not be written (a full disk), so a run never reports success over a short file.
    bool close(std::string& error);
    std::size_t lines() const { return lines_; }

private:
    engine::Scene* scene_;
    std::FILE* file_ = nullptr;
    std::string path_;
    int writeErrno_ = 0;  // the first failed write's reason, 0 while every write went through
    std::size_t lines_ = 0;
    DamageTelemetry damage_;
};

}  // namespace app
