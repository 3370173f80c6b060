#include "vehicle/props.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/math.h"

namespace vehicle {

void SetCOMRB::onStart() {
    if (auto* rb = object().getComponent<engine::RigidBody>()) {
        rb->setCenterOfMass(ComPos);
        return;
    }
    engine::log::error(engine::str("[", object().name(), ".SetCOMRB] Without Rigidbody"));
    scene().destroy(*this);
}

void MoveRB::onStart() {
    if (engine::SceneObject* parent = object().parent()) {
        GlobalStartPosition = parent->transform().transformPoint(StartPosition);
        GlobalEndPosition = parent->transform().transformPoint(EndPosition);
    } else {
        GlobalStartPosition = StartPosition;
        GlobalEndPosition = EndPosition;
    }
    _RB = engine::Handle<engine::RigidBody>(object().getComponent<engine::RigidBody>());
    if (!_RB) {
        engine::log::error(engine::str("[", object().name(), ".MoveRB] Without Rigidbody"));
        return;
    }
    // Put there at once rather than by a kinematic move: that move would only
    // land in the next physics step, after the first fixed step has read the
    // old position (the first leg would then start where the scene placed the
    // body, or a direct placement in that step would be undone).
    transform().setPosition(GlobalStartPosition);
    TargetPosition = GlobalEndPosition;
    atStart_ = false;
}

void MoveRB::onFixedStep() {
    if (!_RB) return;
    // The body's pose: after a kinematic move the object follows at the step.
    const glm::vec3 position = transform().position();
    if (engine::vectorsEqual(position, TargetPosition)) {
        TargetPosition = atStart_ ? GlobalEndPosition : GlobalStartPosition;
        atStart_ = !atStart_;
    }
    const glm::vec3 next = engine::moveTowards(position, TargetPosition, engine::Time::fixedDeltaTime() * Speed);
    if (UseRBMovePosition) _RB->movePosition(next);
    else transform().setPosition(next);
}

void FakeWheel::onAfterFrame() {
    if (!referenceWheel) return;
    newPosition = transform().position();
    newPosition.y = referenceWheel->transform().position().y;
    transform().setPosition(newPosition);
    transform().setRotation(referenceWheel->transform().rotation());
}

}  // namespace vehicle
