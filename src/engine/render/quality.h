#pragma once
// Named quality levels, lowest first. Each level sets what the renderer spends:
// shadow map resolution and filtering, multisampling, how many local lights
// reach a surface, and the particle budget the effects honour.

#include <string>
#include <vector>

namespace engine::quality {

struct Settings {
    int shadowMapSize = 0;        // texels per side; 0 = no sun shadows
    float shadowDistance = 0.0f;  // metres from the camera that shadows cover
    int shadowFilterRadius = 0;   // PCF kernel half-width in texels (0: one hardware-filtered tap)
    int msaaSamples = 0;          // 0 or 2, 4, 8 (limited to what the GPU offers)
    int maxLocalLights = 0;       // point and spot lights per surface, <= 8
    int particleBudget = 0;       // live particles per system
};

// "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
const std::vector<std::string>& names();
int count();
// The current level, 0 .. count() - 1 (default "High").
int level();
// Values outside the range are limited to it, with a warning.
void setLevel(int index);
const Settings& settings();
const Settings& settingsFor(int index);  // index limited to the range

}  // namespace engine::quality
