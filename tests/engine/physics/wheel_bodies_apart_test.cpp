// Many wheeled bodies in one world: each must step exactly as it does in a
// world of its own, whatever the others do (driving, braking to a lock,
// sliding fast, asleep, in the air, or standing on a loose platform that its
// wheels push back), and however many of them there are.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/wheel_collider.h"
#include "physics_fixture.h"

using namespace engine;

namespace {

struct CarCase {
    const char* name;
    float motor = 0.0f, brake = 0.0f, steer = 0.0f;
    glm::vec3 velocity{0.0f};
    float height = 0.6f;        // of the body's origin over the ground (or the platform)
    bool onPlatform = false;    // a loose box under the wheels
    bool manySubsteps = false;  // the road car's sub-steps rather than the defaults
    bool thirdAxle = false;     // six wheels
};

const CarCase kCases[] = {
    {"driving", 400.0f},
    {"braked to a lock", 0.0f, 5000.0f, 0.0f, {0.0f, 0.0f, 8.0f}},
    {"fast and steering", 200.0f, 0.0f, 15.0f, {0.0f, 0.0f, 12.0f}},
    {"parked"},
    {"on a loose platform", 300.0f, 0.0f, 0.0f, glm::vec3(0.0f), 0.6f, true},
    {"road sub-steps, steering left", 300.0f, 0.0f, -10.0f, {0.0f, 0.0f, 3.0f}, 0.6f, false, true},
    {"dropped", 100.0f, 0.0f, 0.0f, glm::vec3(0.0f), 3.0f},
    {"road sub-steps, fast", 500.0f, 0.0f, 5.0f, {0.0f, 0.0f, 45.0f}, 0.6f, false, true},
    {"six wheels", 300.0f, 0.0f, 8.0f, {0.0f, 0.0f, 2.0f}, 0.6f, false, false, true},
};

struct Car {
    RigidBody* body = nullptr;
    std::vector<WheelCollider*> wheels;
};

// A 1.8 x 0.4 x 4 m body on four (or six) wheels, 14 m to the side of the last one.
Car buildCar(Scene& scene, const CarCase& c, int slot) {
    const glm::vec3 base(static_cast<float>(slot) * 14.0f, 0.0f, 0.0f);
    float lift = 0.0f;
    if (c.onPlatform) {
        SceneObject* p = scene.createObject("Platform");
        p->transform().setPosition(base + glm::vec3(0.0f, 0.25f, 0.0f));
        p->addComponent<BoxCollider>()->setSize({4.0f, 0.5f, 8.0f});
        p->addComponent<RigidBody>()->setMass(300.0f);
        lift = 0.5f;
    }
    SceneObject* root = scene.createObject("Car");
    root->transform().setPosition(base + glm::vec3(0.0f, c.height + lift, 0.0f));
    auto* box = root->addComponent<BoxCollider>();
    box->setSize({1.8f, 0.4f, 4.0f});
    box->setCenter({0.0f, 0.35f, 0.0f});
    Car car;
    car.body = root->addComponent<RigidBody>();
    car.body->setMass(1200.0f);
    car.body->setCenterOfMass({0.0f, 0.1f, 0.0f});
    car.body->setVelocity(c.velocity);
    std::vector<glm::vec2> places{{-0.8f, 1.3f}, {0.8f, 1.3f}, {-0.8f, -1.3f}, {0.8f, -1.3f}};
    if (c.thirdAxle) places.insert(places.begin() + 2, {{-0.8f, 0.0f}, {0.8f, 0.0f}});
    for (const glm::vec2 xz : places) {
        SceneObject* o = scene.createObject("Wheel", root);
        o->transform().setLocalPosition({xz.x, 0.0f, xz.y});
        auto* w = o->addComponent<WheelCollider>();
        w->radius = 0.35f;
        w->motorTorque = c.motor;
        w->brakeTorque = c.brake;
        if (xz.y > 0.0f) w->steerAngle = c.steer;
        if (c.manySubsteps) w->configureSubsteps(40.0f, 13, 8);
        car.wheels.push_back(w);
    }
    return car;
}

void flatGround(Scene& scene) {
    SceneObject* g = scene.createObject("Ground");
    g->transform().setPosition({50.0f, -0.5f, 0.0f});
    g->addComponent<BoxCollider>()->setSize({400.0f, 1.0f, 400.0f});
}

void stepScene(Scene& scene) {
    scene.runStarts();
    Time::beginFixedStep();
    scene.runFixedStep();
    Time::endFixedStep();
}

// Everything the wheels decide, as it stands after the steps.
struct Outcome {
    glm::vec3 position, velocity, angularVelocity;
    glm::quat rotation;
    std::vector<float> spins, compressions;
    std::vector<bool> grounded;
};

Outcome outcomeOf(const Car& car) {
    Outcome o{car.body->transform().position(), car.body->velocity(), car.body->angularVelocity(),
              car.body->transform().rotation(), {}, {}, {}};
    for (const WheelCollider* w : car.wheels) {
        o.spins.push_back(w->angularVelocity());
        o.compressions.push_back(w->compression());
        o.grounded.push_back(w->isGrounded());
    }
    return o;
}

constexpr int kSteps = 100;

class WheelBodiesApartTest : public physics_testing::PhysicsFixture {};

TEST_F(WheelBodiesApartTest, EachBodyStepsAsItDoesAlone) {
    // Together, in one world. Two rounds of the cases, so that every kind of
    // body sits both early and late among the others.
    flatGround(scene);
    std::vector<Car> together;
    const int count = 2 * static_cast<int>(std::size(kCases));
    for (int i = 0; i < count; ++i) together.push_back(buildCar(scene, kCases[i % std::size(kCases)], i));
    for (int s = 0; s < kSteps; ++s) stepScene(scene);

    for (int i = 0; i < count; ++i) {
        const CarCase& c = kCases[i % std::size(kCases)];
        SCOPED_TRACE(std::string(c.name) + ", body " + std::to_string(i));
        Time::reset();
        auto alone = std::make_unique<Scene>();
        flatGround(*alone);
        const Car car = buildCar(*alone, c, i);
        for (int s = 0; s < kSteps; ++s) stepScene(*alone);
        const Outcome a = outcomeOf(car), t = outcomeOf(together[static_cast<std::size_t>(i)]);
        // Bit for bit: the order the bodies are solved in must not show in any of them.
        EXPECT_EQ(t.position, a.position);
        EXPECT_EQ(t.rotation, a.rotation);
        EXPECT_EQ(t.velocity, a.velocity);
        EXPECT_EQ(t.angularVelocity, a.angularVelocity);
        EXPECT_EQ(t.spins, a.spins);
        EXPECT_EQ(t.compressions, a.compressions);
        EXPECT_EQ(t.grounded, a.grounded);
    }
}

}  // namespace
