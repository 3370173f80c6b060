#pragma once
// Small components for scene props: a centre-of-mass marker for a body, a body
// moving back and forth between two points, and an extra wheel model that
// follows a real wheel's height and rotation.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/rigid_body.h"

namespace vehicle {

class SetCOMRB : public engine::Component {
    SANDBOX_COMPONENT(SetCOMRB)
public:
    glm::vec3 ComPos{0.0f};  // centre of mass in the body's local space
    void onStart() override;
    void reflect(engine::Fields& f) override { f("ComPos", ComPos); }
};

class MoveRB : public engine::Component {
    SANDBOX_COMPONENT(MoveRB)
public:
    glm::vec3 StartPosition{0.0f};  // in the parent's space, or world space without a parent
    glm::vec3 EndPosition{0.0f};
    float Speed = 10;               // m/s
    bool UseRBMovePosition = false;  // kinematic move (true) or setting the position (false)
    glm::vec3 GlobalStartPosition{0.0f}, GlobalEndPosition{0.0f}, TargetPosition{0.0f};
    engine::RigidBody* RB() const { return _RB.get(); }

    void onStart() override;
    void onFixedStep() override;
    void reflect(engine::Fields& f) override {
        f("StartPosition", StartPosition);
        f("EndPosition", EndPosition);
        f("Speed", Speed);
        f("UseRBMovePosition", UseRBMovePosition);
    }

private:
    engine::Handle<engine::RigidBody> _RB;
    bool atStart_ = true;  // which end the target is
};

class FakeWheel : public engine::Component {
    SANDBOX_COMPONENT(FakeWheel)
public:
    engine::Handle<engine::SceneObject> referenceWheel;
    glm::vec3 newPosition{0.0f};

    void onCreate() override { fakeWheel = engine::Handle<engine::SceneObject>(&object()); }
    // After the frame callbacks, where the real wheel's model has been posed
    // for this frame, so the copy never shows last frame's height and spin.
    void onAfterFrame() override;
    void reflect(engine::Fields& f) override { f("referenceWheel", referenceWheel); }

private:
    engine::Handle<engine::SceneObject> fakeWheel;
};

}  // namespace vehicle
