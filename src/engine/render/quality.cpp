/*
 * Keeps one global index into a constant table of settings; setLevel() clamps before storing it,
 * so settings() can index without a check.
 */
#include "engine/render/quality.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"

namespace engine::quality {

namespace {
// Rows must match names() in order and number, since setLevel() uses a row index to look up the
// name it logs.
const std::array<Settings, 6> kLevels{{
    // shadow map, distance, filter, MSAA, lights, particles, scale, sky, anisotropy, detail, coarse from, tiny
    {0, 0.0f, 0, 0, 2, 100, 0.5f, 0, 1.0f, false, 20.0f, 4.0f},
    {0, 0.0f, 0, 0, 4, 250, 0.67f, 2, 1.0f, true, 20.0f, 3.0f},
    {1024, 60.0f, 1, 0, 4, 500, 1.0f, 3, 1.0f, true, 30.0f, 1.5f},
    {1024, 80.0f, 1, 0, 8, 1000, 1.0f, 4, 4.0f, true, 40.0f, 1.0f},
    {2048, 120.0f, 2, 2, 8, 2000, 1.0f, 4, 8.0f, true, 80.0f, 0.5f},
    {4096, 150.0f, 2, 4, 8, 4000, 1.0f, 5, 16.0f, true, 150.0f, 0.0f},
}};
int g_level = 3;
}  // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> n{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return n;
}

int count() { return static_cast<int>(kLevels.size()); }
int level() { return g_level; }

// With six rows, -1 becomes 0 and 9 becomes 5, each with a warning.
void setLevel(int index) {
    const int limited = std::clamp(index, 0, count() - 1);
    if (limited != index)
        log::warning(str("Quality level ", index, " does not exist (0 to ", count() - 1, "); using ", names()[static_cast<std::size_t>(limited)]));
    g_level = limited;
}

// The reference points into the table: after setLevel(), one obtained earlier still describes the
// old level.
const Settings& settings() { return kLevels[static_cast<std::size_t>(g_level)]; }
const Settings& settingsFor(int index) { return kLevels[static_cast<std::size_t>(std::clamp(index, 0, count() - 1))]; }

}  // namespace engine::quality
