/*
 * Writes the state of the scene's cars to a file as JSON lines. After the fixed callbacks of a
 * step, carTelemetry builds a car's object, the writer adds the object count and any damage data,
 * and the line goes out through stdio. A write failure does not stop the run: the first reason is
 * kept in writeErrno_ and close() reports it.
 */
#include "app/telemetry.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/core/time.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace app {

namespace {
nlohmann::json vec(const glm::vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

nlohmann::json carTelemetry(vehicle::CarController& car) {
    nlohmann::json wheels = nlohmann::json::array();
    for (const auto& w : car.Wheels) {
        // Empty wheel slots are left out, so a position in this list need not match the index in
        // car.Wheels; readers should go by name.
        if (!w) continue;
        const vehicle::GroundConfig* g = w->CurrentGroundConfig();
        wheels.push_back({{"name", w->object().name()},
                          {"grounded", w->IsGrounded()},
                          {"rpm", w->RPM()},
                          {"forwardSlip", w->CurrentForwardSlip()},
                          {"sidewaysSlip", w->CurrentSidewaysSlip()},
                          {"temperature", w->WheelTemperature()},
                          {"load", w->IsGrounded() ? w->GetHit().force : 0.0f},
                          {"ground", g ? (g->Caption.empty() ? g->name() : g->Caption) : ""}});
    }
    // A car without a rigid body reports zero velocity.
    const glm::vec3 v = car.RB() ? car.RB()->velocity() : glm::vec3(0.0f);
    const glm::quat q = car.transform().rotation();
    // Yaw comes from this direction: forward (1, 0, 0) gives atan2(1, 0), which is 90 degrees.
    const glm::vec3 f = car.transform().forward();
    return {{"t", engine::Time::time()},
            {"car", car.object().name()},
            {"pos", vec(car.transform().position())},
            {"rot", nlohmann::json::array({q.x, q.y, q.z, q.w})},
            {"yaw", std::atan2(f.x, f.z) * 57.2957795f},
            {"vel", vec(v)},
            {"speed", car.CurrentSpeed()},
            {"rpm", car.EngineRPM()},
            {"gear", car.CurrentGear()},
            {"velocityAngle", car.VelocityAngle()},
            {"steer", car.CurrentSteerAngle},
            {"throttle", car.CurrentAcceleration()},
            {"brake", car.CurrentBrake()},
            {"wheels", std::move(wheels)}};
}

// Closes without reporting failures; call close() first to learn of them.
TelemetryWriter::~TelemetryWriter() {
    if (file_) std::fclose(file_);
}

bool TelemetryWriter::open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write telemetry to \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

void TelemetryWriter::afterFixedCallbacks() {
    if (!file_) return;
    // Counted once before the loop, so the lines of one step agree.
    const std::size_t objects = scene_->liveObjectCount();
    for (auto* car : scene_->findComponents<vehicle::CarController>()) {
        nlohmann::json line = carTelemetry(*car);
        line["objects"] = objects;
        if (const auto* deformation = car->object().getComponent<damage::VehicleDamageController>())
            damage_.addTo(line, *deformation);
        const std::string text = line.dump() + "\n";
        // A short count means failure. Only the first reason is kept, with EIO standing in when
        // errno is 0, since 0 in writeErrno_ means no failure.
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() && writeErrno_ == 0) {
            writeErrno_ = errno != 0 ? errno : EIO;
        }
        ++lines_;
    }
}

bool TelemetryWriter::close(std::string& error) {
    if (!file_) return true;
    // Buffered text may fail only now, so the flush, the stream's error flag and fclose are
    // checked in turn.
    if (std::fflush(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno != 0 ? errno : EIO;
    if (std::ferror(file_) && writeErrno_ == 0) writeErrno_ = EIO;
    if (std::fclose(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno != 0 ? errno : EIO;
    // fclose ends the stream even when it fails, so the pointer is cleared either way and the
    // destructor does not close it again.
    file_ = nullptr;
    if (writeErrno_ == 0) return true;
    error = "cannot write telemetry to \"" + path_ + "\": " + std::strerror(writeErrno_);
    return false;
}

}  // namespace app
