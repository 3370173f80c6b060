#include "camera/camera_types.h"

#include "camera/camera_controller.h"
#include "engine/core/type_registry.h"

namespace camera {

void registerCameraTypes() { engine::typeRegistry().addComponent<CameraController>(); }

}  // namespace camera
