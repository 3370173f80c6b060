#pragma once
// Base of every per-player component (driver, camera rig, dashboard): bound to
// exactly one vehicle by Initialize. It lives beside the driver rather than with
// the game flow so that the driver can build on it without the input layer
// depending on the game flow; the game controller reaches it from above.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "foundation/game_controller_base.h"
#include "vehicle/car_controller.h"

namespace input {

// What per-player components need to know of the scene's game controller. The
// game controller implements it; the driver finds it through the registration.
class IPlayerGameFlow {
public:
    virtual ~IPlayerGameFlow() = default;
    virtual bool IsSplitScreen() const = 0;
    // The first player's car; nullptr before it is chosen.
    virtual vehicle::CarController* FirstPlayerCar() const = 0;
};

class InitializePlayer : public engine::Component {
public:
    // Set in a scene: the component binds itself to it when it is created.
    engine::Handle<vehicle::VehicleController> TargetVehicle;

    void reflect(engine::Fields& f) override;
    void onCreate() override;

    // Binds to `vehicle`; true when it is set and alive. Overrides run this first.
    virtual bool Initialize(vehicle::VehicleController* vehicle);

    vehicle::VehicleController* Vehicle() const { return _Vehicle.get(); }
    vehicle::CarController* Car() const { return _Car.get(); }
    bool IsInitialized() const { return _IsInitialized; }

    // The scene's registered game controller, or nullptr.
    static foundation::GameControllerBase* GameController() { return foundation::GameControllerBase::Instance(); }
    // The same seen through what players need of it; nullptr without one.
    static IPlayerGameFlow* GameFlow() { return dynamic_cast<IPlayerGameFlow*>(GameController()); }

private:
    engine::Handle<vehicle::VehicleController> _Vehicle;
    engine::Handle<vehicle::CarController> _Car;
    bool _IsInitialized = false;
};

}  // namespace input
