#pragma once
// The settings assets shipped with the game and their lazy accessor B.
//
// "Settings" (assets/data/Settings.json) refers to the game settings (units, the
// cars the game may spawn) and the resource settings (templates cloned at run
// time). Templates are referred to by their root objects: a vehicle template's
// root carries its VehicleController, a rig template's root its rig.

#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace foundation {

enum class MeasurementSystem { KM = 0, Mile = 1 };
inline std::span<const char* const> enumNames(MeasurementSystem) {
    static const char* const names[] = {"KM", "Mile"};
    return names;
}

class GameSettings : public engine::DataAsset {
    SANDBOX_ASSET(GameSettings)
public:
    MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
    std::vector<engine::Handle<engine::SceneObject>> AvailableVehicles;  // vehicle templates

    void reflect(engine::Fields& f) override {
        f("EnumMeasurementSystem", EnumMeasurementSystem);
        f("AvailableVehicles", AvailableVehicles);
    }
};

class ResourcesSettings : public engine::DataAsset {
    SANDBOX_ASSET(ResourcesSettings)
public:
    engine::Handle<engine::SceneObject> PlayerControllerPrefab;            // rig for desktop and console
    engine::Handle<engine::SceneObject> PlayerControllerPrefab_ForMobile;  // rig for phones and tablets
    engine::Handle<engine::SceneObject> DefaultGroundDetection;            // cloned when a scene has none

    void reflect(engine::Fields& f) override {
        f("PlayerControllerPrefab", PlayerControllerPrefab);
        f("PlayerControllerPrefab_ForMobile", PlayerControllerPrefab_ForMobile);
        f("DefaultGroundDetection", DefaultGroundDetection);
    }
};

class Settings : public engine::DataAsset {
    SANDBOX_ASSET(Settings)
public:
    engine::Handle<foundation::GameSettings> GameSettings;
    engine::Handle<foundation::ResourcesSettings> ResourcesSettings;

    void reflect(engine::Fields& f) override {
        f("GameSettings", GameSettings);
        f("ResourcesSettings", ResourcesSettings);
    }
};

// Loads "Settings" on first use and caches it for the whole run. Without the
// asset every accessor answers nullptr (the loader has logged why).
struct B {
    static foundation::Settings* Settings();
    static foundation::GameSettings* GameSettings();
    static foundation::ResourcesSettings* ResourcesSettings();
    // Forgets the cache (tests that swap the asset folder).
    static void Reset();
};

}  // namespace foundation
