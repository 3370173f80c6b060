/*
 * Takes a body part from attached to loose to detached, with _IsLoose and _IsDetached holding the
 * state. onStart gathers the handles and the rest position that later steps read, SetDamageForce
 * decides when the part has taken enough, and SetAsLoose builds its body and hinge. From then on
 * onFrame watches that hinge, and a missing, broken or drifted one leads to Detach. Neither flag
 * is cleared again, so the path runs one way. onStart has to come before the first reported force,
 * because LooseHealth and ParentBody are filled there.
 */
#include "damage/breakable/detachable_object.h"

#include <limits>

#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "vehicle/vehicle_controller.h"

namespace damage {

void PartJoint::reflect(engine::Fields& f) {
    f("hingeAnchor", hingeAnchor);
    f("hingeAxis", hingeAxis);
    f("useLimits", useLimits);
    f("minLimit", minLimit);
    f("maxLimit", maxLimit);
    f("bounciness", bounciness);
    f("useSpring", useSpring);
    f("springTargetPosition", springTargetPosition);
    f("springForce", springForce);
    f("springDamper", springDamper);
}

void DetachableObject::reflect(engine::Fields& f) {
    f("Mass", Mass);
    f("Drag", Drag);
    f("AngularDrag", AngularDrag);
    f("LooseForce", LooseForce);
    f("BreakForce", BreakForce);
    f("Joints", Joints);
    f("DamageCheckPoints", DamageCheckPoints);
    f("UseLoseHealth", UseLoseHealth);
    f("SetNewLayerAfterDetach", SetNewLayerAfterDetach);
    f("LayerAfterDetach", LayerAfterDetach);
}

void DetachableObject::onStart() {
    DestroyableChilds.clear();
    for (DamageableObject* d : object().getComponentsInChildren<DamageableObject>()) DestroyableChilds.emplace_back(d);
    Colliders.clear();
    for (engine::Collider* c : object().getComponentsInChildren<engine::Collider>()) Colliders.emplace_back(c);

    // The topmost body above the part is the vehicle's, even if something in
    // between carries one of its own.
    ParentBody.reset();
    // The walk does not stop at the first body: each hit replaces the one before, so the last one
    // found is the highest. With no body above, ParentBody stays empty and SetAsLoose takes its
    // path without a hinge.
    for (engine::Transform* t = TR().parent(); t; t = t->parent())
        if (auto* body = t->object().getComponent<engine::RigidBody>()) ParentBody = engine::Handle<engine::RigidBody>(body);

    VehicleDamageController = engine::Handle<damage::VehicleDamageController>(object().getComponentInParent<damage::VehicleDamageController>());
    if (VehicleDamageController)
        Vehicle = engine::Handle<vehicle::VehicleController>(VehicleDamageController->object().getComponent<vehicle::VehicleController>());

    // Taken while the part still sits at its rest position, because CreateHinge derives the
    // connected anchor from it.
    _InitialPos = TR().localPosition();
    LooseHealth = LooseForce;
    // Has to come last: SetAsLoose reads Colliders, ParentBody and _InitialPos, which are filled
    // above.
    if (LooseForce == 0) SetAsLoose();
}

// With LooseForce 1, hits of 0.4, 0.4 and 0.3 leave a LooseHealth of 0.6, 0.2 and -0.1, so the
// third loosens the part. With UseLoseHealth off, the same hits are each compared with 1 and the
// part holds.
void DetachableObject::SetDamageForce(float force) {
    if (_IsLoose || LooseForce <= 0) return;
    if (UseLoseHealth) {
        LooseHealth -= force;
        if (LooseHealth <= 0) SetAsLoose();
    } else if (force >= LooseForce) {
        SetAsLoose();
    }
}

void DetachableObject::SetAsLoose() {
    if (_IsLoose) return;
    _IsLoose = true;

    auto* body = object().addComponent<engine::RigidBody>();
    body->setMass(Mass);
    body->setDrag(Drag);
    body->setAngularDrag(AngularDrag);
    RB = engine::Handle<engine::RigidBody>(body);
    // Switches on the colliders found at start, including those that were off while the part was
    // attached. Handles whose collider is gone are skipped.
    for (const auto& c : Colliders)
        if (c) c->setEnabled(true);

    engine::RigidBody* parent = ParentBody.get();
    if (!parent) {
        // Nothing to hang on: it falls off on the next frame.
        object().setParent(nullptr, true);
        return;
    }
    body->setInterpolation(parent->interpolation());
    // The part's mass leaves the vehicle for good; falling off does not give it back.
    parent->setMass(parent->mass() - Mass);
    // The new body takes over the vehicle's speed at the part's position, spin included. Starting
    // from rest, it would be jerked along by the hinge on a moving car.
    body->setVelocity(parent->pointVelocity(TR().position()));
    body->setAngularVelocity(parent->angularVelocity());

    if (Joints.empty()) return;  // loose without a hinge: it falls off on the next frame
    CreateHinge();
}

void DetachableObject::CreateHinge() {
    // Joints cannot be empty here and ParentBody is set, because SetAsLoose returns before this
    // call otherwise.
    const PartJoint& joint = Joints[static_cast<std::size_t>(engine::globalRandom().range(0, static_cast<int>(Joints.size())))];
    auto* hinge = object().addComponent<engine::HingeJoint>();
    hinge->setConnectedBody(ParentBody.get());
    hinge->setAutoConfigureConnectedAnchor(false);
    hinge->setAnchor(joint.hingeAnchor);
    hinge->setAxis(joint.hingeAxis);
    // Uses the rest position from onStart, not the current one. A part resting at (0, 0.5, 1) with
    // hingeAnchor (0, 0, -0.4) is tied to (0, 0.5, 0.6) on the vehicle.
    hinge->setConnectedAnchor(_InitialPos + joint.hingeAnchor);
    hinge->setEnableCollision(false);
    hinge->setUseLimits(joint.useLimits);
    hinge->setLimits(engine::JointLimits{joint.minLimit, joint.maxLimit, joint.bounciness});
    hinge->setUseSpring(joint.useSpring);
    hinge->setSpring(engine::JointSpring{joint.springForce, joint.springDamper, joint.springTargetPosition});
    hinge->setBreakForce(BreakForce);
    // Twisting alone cannot break the hinge; BreakForce is the limit that counts.
    hinge->setBreakTorque(std::numeric_limits<float>::infinity());
    _Hinge = engine::Handle<engine::HingeJoint>(hinge);

    // Stored in the parent's space, so that onFrame measures drift relative to the vehicle and not
    // the distance the car has driven.
    if (engine::Transform* parent = TR().parent())
        OnStartJointPos = parent->inverseTransformPoint(TR().transformPoint(hinge->anchor()));
}

void DetachableObject::onFrame() {
    if (!_IsLoose) return;
    if (!ChildsIsDestroyed) {
        // Glass and lamps mounted on the part break when it comes loose.
        for (const auto& child : DestroyableChilds)
            if (child) child->Kill();
        ChildsIsDestroyed = true;
    }
    engine::HingeJoint* hinge = _Hinge.get();
    // A hinge already marked for destruction counts as gone. This branch also finishes parts that
    // came loose without any hinge.
    if (!hinge || hinge->destroyPending()) {
        Detach();
        return;
    }
    if (engine::Transform* parent = TR().parent()) {
        const glm::vec3 start = parent->transformPoint(OnStartJointPos);
        const glm::vec3 now = TR().transformPoint(hinge->anchor());
        const glm::vec3 drift = start - now;
        // Compares squared lengths, which saves a square root: a drift of (0.3, 0.3, 0.3) gives
        // 0.27 and detaches, (0.3, 0.3, 0.2) gives 0.22 and holds.
        if (glm::dot(drift, drift) > 0.25f) Detach();  // drifted more than 0.5 m
    }
}

void DetachableObject::onJointBreak(float) { Detach(); }

void DetachableObject::Detach() {
    setEnabled(false);
    _IsDetached = true;
    if (SetNewLayerAfterDetach) object().setLayer(LayerAfterDetach);
    object().setParent(nullptr, true);
}

void DetachableObject::onCollisionEnter(const engine::Collision& collision) {
    // While attached the vehicle's own body gets the collision.
    if (_IsDetached || !_IsLoose) return;
    if (VehicleDamageController) VehicleDamageController->onCollisionEnter(collision);
    if (Vehicle) Vehicle->onCollisionEnter(collision);
}

}  // namespace damage
