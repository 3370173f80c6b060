#pragma once
// Processors turn a binding's or action's value before the action reports it.
// Written in documents as a list: "scale(factor=5)", "invert, clamp(min=0,max=1)".
// Each works per component on floats and vectors alike:
//
//   scale(factor=1, x=factor, y=factor, z=factor)  multiply
//   invert(x=true, y=true, z=true)                 negate the chosen components
//   clamp(min=-inf, max=+inf)                      limit
//   normalize(min=0, max=1, zero=min)              [zero, max] -> [0, 1], [min, zero] -> [-1, 0]
//   deadzone(min=0.125, max=0.925)                 per-component dead zone, rescaled
//   radialDeadzone(min=0.125, max=0.925)           dead zone on the vector's length
//   unitVector                                     length 1 (zero stays zero)
//
// Names and parameters are case-insensitive; parameter values are numbers or
// true/false. Processors run in the order written.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_value.h"

namespace engine::input {

struct Processor {
    enum class Kind { Scale, Invert, Clamp, Normalize, DeadZone, RadialDeadZone, UnitVector };
    Kind kind = Kind::Scale;
    glm::vec3 factors{1.0f};             // Scale: per component; Invert: 1 or -1 per component
    float min = 0.0f, max = 1.0f, zero = 0.0f;  // Clamp, Normalize, dead zones
};

// The parsed list, or nullopt with `problem` naming the bad processor or parameter.
std::optional<std::vector<Processor>> parseProcessors(std::string_view text, std::string* problem);

InputValue applyProcessors(std::span<const Processor> processors, InputValue value);

}  // namespace engine::input
