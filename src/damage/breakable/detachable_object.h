#pragma once
// A hinged body part (bonnet, door, bumper). It starts as part of the vehicle
// body; enough force near its check points makes it loose: it gets a rigid body
// of its own and hangs on a hinge to the vehicle. When the hinge breaks, or the
// part has drifted more than 0.5 m from where its hinge started, it falls off.
// While loose it forwards its own collisions to the vehicle's deformation
// controller and to the vehicle body, so a swinging part still dents the car and
// still sounds.
//
// The connected anchor InitialPos + hingeAnchor is the hinge in the body's space
// only for an unrotated, unscaled direct child of the body: scene data is built
// that way. A part carries no rigid body of its own before it comes loose.

#include <vector>

#include <glm/glm.hpp>

#include "damage/damageable_object.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "foundation/constants.h"

namespace vehicle {
class VehicleController;
}

namespace damage {

class VehicleDamageController;

// One candidate hinge of a detachable part (part-local anchor and axis, degrees).
struct PartJoint {
    glm::vec3 hingeAnchor{0.0f};
    glm::vec3 hingeAxis{1.0f, 0.0f, 0.0f};
    bool useLimits = false;
    float minLimit = 0;
    float maxLimit = 0;
    float bounciness = 0;
    bool useSpring = false;
    float springTargetPosition = 0;
    float springForce = 0;   // N m per radian
    float springDamper = 0;  // N m s per radian
    void reflect(engine::Fields& f);
};

class DetachableObject : public engine::Component {
    SANDBOX_COMPONENT(DetachableObject)
public:
    float Mass = 0.1f;          // kg of the part's own body once loose (taken off the vehicle's)
    float Drag = 0;
    float AngularDrag = 0.05f;
    float LooseForce = 1;       // force budget to come loose; 0 = loose from the start, < 0 = never
    float BreakForce = 25;      // N at which the hinge breaks
    std::vector<PartJoint> Joints;  // one is picked at random when the part comes loose
    std::vector<glm::vec3> DamageCheckPoints{glm::vec3(0.0f)};  // part-local points where hits are measured
    bool UseLoseHealth = true;  // accumulate forces in LooseHealth instead of testing each alone
    bool SetNewLayerAfterDetach = false;
    foundation::Layer LayerAfterDetach{0};

    bool ChildsIsDestroyed = false;  // the damageable parts on the part have been killed
    std::vector<engine::Handle<DamageableObject>> DestroyableChilds;
    std::vector<engine::Handle<engine::Collider>> Colliders;
    engine::Handle<engine::RigidBody> RB;          // the part's own body, once loose
    engine::Handle<engine::RigidBody> ParentBody;  // the vehicle body
    engine::Handle<damage::VehicleDamageController> VehicleDamageController;
    engine::Handle<vehicle::VehicleController> Vehicle;
    glm::vec3 OnStartJointPos{0.0f};  // hinge anchor in the parent's space when the part came loose
    float LooseHealth = 0;

    engine::Transform& TR() const { return transform(); }
    bool IsLoose() const { return _IsLoose; }
    bool IsDetached() const { return _IsDetached; }
    engine::HingeJoint* Hinge() const { return _Hinge.get(); }
    const glm::vec3& InitialPos() const { return _InitialPos; }

    // The force the deformation measured near one check point.
    void SetDamageForce(float force);
    // Gives the part its own body and hangs it on one of its hinges; once only.
    void SetAsLoose();

    void onStart() override;
    void onFrame() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onJointBreak(float breakForce) override;
    void reflect(engine::Fields& f) override;

private:
    void Detach();
    void CreateHinge();

    bool _IsLoose = false;
    bool _IsDetached = false;
    engine::Handle<engine::HingeJoint> _Hinge;
    glm::vec3 _InitialPos{0.0f};
};

}  // namespace damage
