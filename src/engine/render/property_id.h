#pragma once
// Stable integer identifiers for names that game code looks up often: shader
// properties ("_EmissionColor") and animation parameters ("LightIsOn"). The same
// name always gives the same identifier within a run; identifiers are never 0.

#include <string>
#include <string_view>

namespace engine {

int propertyId(std::string_view name);
// The name behind an identifier ("" when unknown).
std::string propertyName(int id);

}  // namespace engine
