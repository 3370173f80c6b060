#pragma once
// Shows the driver's own bonnet and dashboard while the player's camera is in
// the bonnet view. When bound to a car it builds the model (bonnet_model.h)
// around the eye of that view, in the car's paint, as a child of the car, so
// it moves with the car. It shows only while the camera controller beside it
// (on this object or above it) has its bonnet preset active, and only in this player's camera: the model
// sits on a layer of its own per player, which this player's camera draws and
// the other player's does not.

#include <string>

#include "camera/camera_controller.h"
#include "engine/core/handle.h"
#include "input/initialize_player.h"

namespace camera {

class BonnetView : public input::InitializePlayer {
    SANDBOX_COMPONENT(BonnetView)
public:
    std::string BonnetPresetName = "Bonnet";  // the preset (by PresetName) that shows the model
    int CockpitLayer = 30;                    // player 1's layer; player 2's is the next one

    bool Initialize(vehicle::VehicleController* vehicle) override;
    // The model on the car (nullptr until bound, or when the rig has no bonnet preset).
    engine::SceneObject* Model() const { return model_.get(); }
    bool Showing() const;

    void onAfterFrame() override;
    void onDestroy() override;
    void reflect(engine::Fields& f) override;

private:
    const CameraPreset* BonnetPreset(const CameraController& controller) const;
    void Build(vehicle::VehicleController& vehicle, const CameraController& controller, const CameraPreset& preset);
    int OwnLayer(const CameraController& controller) const;

    engine::Handle<CameraController> controller_;
    engine::Handle<engine::SceneObject> model_;
};

}  // namespace camera
