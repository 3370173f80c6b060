// Binding per-player components and rig roots to a vehicle.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/player_controller.h"
#include "input/user_input.h"
#include "vehicle/car_controller.h"

namespace {

// A rig child that counts its bindings.
class CountingPart : public input::InitializePlayer {
    SANDBOX_COMPONENT(CountingPart)
public:
    int calls = 0;
    // The count goes up before the base class binds, so calls that fail are counted too, and an
    // unchanged count means the part was not called.
    bool Initialize(vehicle::VehicleController* vehicle) override {
        ++calls;
        return InitializePlayer::Initialize(vehicle);
    }
};

// Runs each test on its own scene with engine time reset first. log is declared before runtime, so
// it is constructed first and outlives the runtime.
class PlayerRig : public ::testing::Test {
protected:
    void SetUp() override { engine::Time::reset(); }
    engine::SceneObject* object(const char* name) { return runtime.scene().createObject(name); }

    engine::LogCapture log;
    engine::Runtime runtime;
};

// InitializeObjects stays empty here, so the result depends on the root's own binding alone.
TEST_F(PlayerRig, RootWithoutChildrenBindsOnlyItself) {
    auto* car = object("Car")->addComponent<vehicle::CarController>();
    auto* root = object("Rig")->addComponent<game::PlayerController>();
    EXPECT_TRUE(root->Initialize(car));
    EXPECT_EQ(root->Vehicle(), car);
    EXPECT_EQ(root->Car(), car);
    EXPECT_TRUE(root->IsInitialized());
}

// A part accepts a vehicle that is not a CarController: binding succeeds and Vehicle() is set,
// while Car() stays null. Code that uses Car() therefore can't rely on IsInitialized() alone.
TEST_F(PlayerRig, VehicleThatIsNotACarBindsWithoutCar) {
    auto* trailer = object("Trailer")->addComponent<vehicle::VehicleController>();
    auto* part = object("Part")->addComponent<CountingPart>();
    EXPECT_TRUE(part->Initialize(trailer));
    EXPECT_TRUE(part->IsInitialized());
    EXPECT_EQ(part->Vehicle(), trailer);
    EXPECT_EQ(part->Car(), nullptr);
}

TEST_F(PlayerRig, RootBindsItsChildrenInOrderAndFailsAlone) {
    auto* car = object("Car")->addComponent<vehicle::CarController>();
    engine::SceneObject* rigObject = object("Rig");
    auto* root = rigObject->addComponent<game::PlayerController>();
    auto* a = object("A")->addComponent<CountingPart>();
    a->object().setParent(rigObject);
    root->InitializeObjects = {a};
    EXPECT_TRUE(root->Initialize(car));
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(a->Car(), car);

    engine::Handle<game::PlayerController> handle(root);
    // Clearing the log ties the count of exactly one error below to the null binding.
    log.clear();
    EXPECT_FALSE(root->Initialize(nullptr));
    EXPECT_EQ(a->calls, 1);  // children are not called
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Error initialize player: Car is null"));
    // The failed root is gone once this frame has run. The handle shows this without touching the
    // raw root pointer, which must not be used from here on.
    runtime.frame(0.02f);
    EXPECT_FALSE(handle);
}

TEST_F(PlayerRig, BindingTwiceToTheSameCarChangesNothing) {
    auto* car = object("Car")->addComponent<vehicle::CarController>();
    auto* part = object("Part")->addComponent<CountingPart>();
    part->Initialize(car);
    part->Initialize(car);
    EXPECT_EQ(part->Vehicle(), car);
    EXPECT_EQ(part->Car(), car);
    EXPECT_TRUE(part->IsInitialized());
}

TEST_F(PlayerRig, DestroyedVehicleFailsTheBinding) {
    engine::SceneObject* carObject = object("Car");
    auto* car = carObject->addComponent<vehicle::CarController>();
    // The handle is taken while the car is alive. After the destroy and the frame, car itself may
    // dangle, so the part is given what the handle returns.
    engine::Handle<vehicle::CarController> handle(car);
    runtime.scene().destroy(*carObject);
    runtime.frame(0.02f);
    auto* part = object("Part")->addComponent<CountingPart>();
    EXPECT_FALSE(part->Initialize(handle.get()));
    EXPECT_FALSE(part->IsInitialized());
    EXPECT_EQ(part->Car(), nullptr);
}

TEST_F(PlayerRig, DriverWithTargetVehicleBindsItselfWhenCreated) {
    auto* car = object("Car")->addComponent<vehicle::CarController>();
    // A staged object lets TargetVehicle be set before the component comes to life. The binding
    // happens inside bringToLife, with no call to Initialize here.
    engine::SceneObject* driverObject = runtime.scene().createStaged("Driver");
    auto* driver = driverObject->addComponent<input::UserInput>();
    driver->TargetVehicle = car;
    runtime.scene().bringToLife({driverObject});
    EXPECT_TRUE(driver->IsInitialized());
    EXPECT_EQ(driver->Car(), car);
    // The cast compares the pointers as ICarControl, the interface through which the car knows its
    // driver.
    EXPECT_EQ(car->CarControl(), static_cast<vehicle::ICarControl*>(driver));
}

}  // namespace
