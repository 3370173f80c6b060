#pragma once

namespace ai {

// Registers the routes, boost zones, AI drivers and their configuration assets.
void registerAITypes();

}  // namespace ai
