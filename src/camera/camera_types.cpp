/*
 * Adds the camera controller and the bonnet view to the engine's shared type registry.
 */
#include "camera/camera_types.h"

#include "camera/bonnet_view.h"
#include "camera/camera_controller.h"
#include "engine/core/type_registry.h"

namespace camera {

void registerCameraTypes() {
    engine::typeRegistry().addComponent<CameraController>();
    engine::typeRegistry().addComponent<BonnetView>();
}

}  // namespace camera
