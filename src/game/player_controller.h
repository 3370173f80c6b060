#pragma once
// The root of one player's rig: binds itself and then every listed rig
// component (driver, camera rig, dashboard) to the same vehicle.

#include <vector>

#include "input/initialize_player.h"

namespace game {

class PlayerController : public input::InitializePlayer {
    SANDBOX_COMPONENT(PlayerController)
public:
    enum class DeviceType { ConcoleOrPC = 0, Mobile = 1 };

    std::vector<engine::Handle<input::InitializePlayer>> InitializeObjects;  // bound in list order

    void reflect(engine::Fields& f) override;
    // A root whose own binding fails destroys its object, so no half-bound rig stays.
    bool Initialize(vehicle::VehicleController* vehicle) override;
};

}  // namespace game
