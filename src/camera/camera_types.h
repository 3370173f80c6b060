#pragma once

namespace camera {
// Makes the camera components known to data files.
void registerCameraTypes();
}  // namespace camera
