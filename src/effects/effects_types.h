#pragma once

namespace effects {
// Makes the vehicle effects known to data files.
void registerEffectsTypes();
}  // namespace effects
