#pragma once

namespace damage {
// Makes the crash parts (deformation, hinged parts, glass, lamps) known to data files.
void registerBreakableTypes();
}  // namespace damage
