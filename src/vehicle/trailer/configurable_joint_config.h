#pragma once
// Settings of a trailer's hitch joint, edited with the trailer. The defaults are
// those of a fresh configurable joint: everything free, nothing breaks.

#include <limits>

#include <glm/glm.hpp>

#include "engine/core/reflection.h"
#include "engine/physics/joint_records.h"

namespace vehicle {

struct ConfigurableJointConfig {
    glm::vec3 Axis{1.0f, 0.0f, 0.0f};  // primary axis in the trailer's local space; the secondary is up
    engine::JointMotion XMotion = engine::JointMotion::Free;  // along the primary axis
    engine::JointMotion YMotion = engine::JointMotion::Free;  // along the secondary axis
    engine::JointMotion ZMotion = engine::JointMotion::Free;  // along their cross product
    engine::JointMotion AngularXMotion = engine::JointMotion::Free;
    engine::JointMotion AngularYMotion = engine::JointMotion::Free;
    engine::JointMotion AngularZMotion = engine::JointMotion::Free;
    float HighAngularXLimit = 0;  // degrees about the primary axis
    float LowAngularXLimit = 0;   // degrees about the primary axis
    float AngularYLimit = 0;      // degrees either way about the secondary axis (at most 89)
    float AngularZLimit = 0;      // degrees either way about the third axis
    float BrakeForce = std::numeric_limits<float>::infinity();   // N at which the joint breaks
    float BreakTorque = std::numeric_limits<float>::infinity();  // N m about the hitch at which it breaks

    void reflect(engine::Fields& f);
};

}  // namespace vehicle
