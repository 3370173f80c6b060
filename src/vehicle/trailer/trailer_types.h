#pragma once

namespace vehicle {
// Makes the trailer and its hitch known to data files.
void registerTrailerTypes();
}  // namespace vehicle
