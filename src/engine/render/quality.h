#pragma once
// Named quality levels, lowest first. Each level sets what the renderer spends:
// the resolution the scene is drawn at, shadow map resolution and filtering,
// multisampling, how many local lights reach a surface, how much detail the
// sky and the ground textures get, the particle budget the effects honour, from
// how far meshes that allow it are drawn coarse, and how small a thing may be on
// screen before it is left out.
//
//   "Very Low"  half resolution, no sun shadows (contact shadows only), flat
//               sky without clouds, one texture scale, coarse cars from 20 m:
//               for the slowest machines.
//   "Low"       two thirds resolution, no sun shadow map (the cars' contact
//               shadows stay), clouds and two texture scales, coarse cars
//               from 20 m and nothing under 3 pixels: for a machine without
//               a GPU.
//   "Medium"    full resolution, filtered shadows out to 60 m.
//   "High"      the default: as Medium with anisotropic filtering, farther
//               shadows, more lights and particles.
//   "Very High" 2x multisampling, wider shadow filtering.
//   "Ultra"     4x multisampling, the largest shadow map.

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
    float renderScale = 1.0f;     // scene resolution over the window's, (0, 1]; widgets stay sharp
    int skyDetail = 0;            // noise octaves of the clouds; 0 = a clear sky
    float anisotropy = 1.0f;      // texture filtering across oblique surfaces (1 = none)
    bool surfaceDetail = false;   // a second, larger texture scale against visible repetition
    float coarseDistance = 0.0f;  // metres beyond which meshes that have a coarse version draw it; 0 = never
    float tinyPixels = 0.0f;      // what spans fewer pixels across is not drawn; 0 = everything is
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
