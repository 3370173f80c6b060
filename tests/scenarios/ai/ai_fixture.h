/*
 * load() writes the builder's scene to a temporary file, loads it and hooks a reset counter to
 * each car present at that moment, so it has to run before the lookups. TearDown() undoes these
 * steps in reverse.
 */
#pragma once
// The base of the AI scene tests: a scene written by the test, loaded the way
// the game loads it and run at fixed frames, with every car's resets counted.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai_scene.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"

namespace ai_test {

class AISceneTest : public testing_support::SceneTest {
protected:
    void TearDown() override {
        // The handlers capture this fixture, so they are dropped while the scene still exists.
        resetSubscriptions_.clear();
        runtime.reset();
        if (!path_.empty()) std::filesystem::remove(path_);
    }

    void load(const SceneBuilder& scene, const std::string& fileName) {
        path_ = scene.write(fileName);
        // A failure here returns from load() only; tests wrap their own call in the same macro to
        // stop too.
        ASSERT_NO_FATAL_FAILURE(loadScene(path_));
        for (vehicle::CarController* car : runtime->scene().findComponents<vehicle::CarController>()) {
            resets_[car->object().name()] = 0;
            // The name is copied into the handler, and cars that share a name share one count.
            resetSubscriptions_.push_back(car->ResetVehicleAction.subscribe([this, name = car->object().name()] { ++resets_[name]; }));
        }
    }

    vehicle::CarController* car(const std::string& name) const {
        engine::SceneObject* o = runtime->scene().find(name);
        return o ? o->getComponent<vehicle::CarController>() : nullptr;
    }
    template <class Driver>
    Driver* driverOf(const std::string& name) const {
        engine::SceneObject* o = runtime->scene().find(name);
        return o ? o->getComponent<Driver>() : nullptr;
    }
    // An unknown name gives 0, the same as a car that was never reset.
    int resets(const std::string& name) const {
        auto it = resets_.find(name);
        return it == resets_.end() ? 0 : it->second;
    }

    std::string path_;
    std::map<std::string, int> resets_;
    std::vector<engine::Subscription> resetSubscriptions_;
};

}  // namespace ai_test
