#pragma once
// Tuning records of the AI drivers and the data assets that hold them
// (assets/data/ai_base.json, ai_race.json, ai_drift.json, ai_pursuit.json).
// A driver takes the record of its own kind only from an asset of its own
// kind; any other asset leaves that record at its defaults.

#include "engine/core/data_asset.h"
#include "engine/core/layer_mask.h"
#include "engine/core/reflection.h"

namespace ai {

// Shared by every driver. Speeds in m/s, distances in metres, times in seconds, angles in degrees.
struct BaseAIConfig {
    float MaxSpeed = 80;
    float MinSpeed = 6;                     // also the target in the sharpest turns
    float SetSteerAngleMultiplayer = 2;     // steering gain over the car's maximum steer angle
    float OffsetToTargetPoint = 5;          // aim point look-ahead
    float SpeedFactorToTargetPoint = 0.5f;  // ... plus this many seconds of speed
    float OffsetTurnPrediction = 11;        // turn-prediction look-ahead
    float SpeedFactorToTurnPrediction = 0.6f;
    float LookAngleSppedFactor = 30;        // angle to the turn point at which the target falls to MinSpeed
    float ReverceWaitTime = 2;              // stuck this long before reversing
    float ReverceTime = 2;                  // length of the reverse manoeuvre
    float BetweenReverceTimeForReset = 6;   // stuck again within this after reversing: reset instead

    void reflect(engine::Fields& f) {
        f("MaxSpeed", MaxSpeed);
        f("MinSpeed", MinSpeed);
        f("SetSteerAngleMultiplayer", SetSteerAngleMultiplayer);
        f("OffsetToTargetPoint", OffsetToTargetPoint);
        f("SpeedFactorToTargetPoint", SpeedFactorToTargetPoint);
        f("OffsetTurnPrediction", OffsetTurnPrediction);
        f("SpeedFactorToTurnPrediction", SpeedFactorToTurnPrediction);
        f("LookAngleSppedFactor", LookAngleSppedFactor);
        f("ReverceWaitTime", ReverceWaitTime);
        f("ReverceTime", ReverceTime);
        f("BetweenReverceTimeForReset", BetweenReverceTimeForReset);
    }
};

struct RaceAIConfig {
    float Aggressiveness = 0.5f;              // share of its own target kept behind a slower vehicle
    float ObstacleHitDistance = 15;           // front corner ray length (the centre ray is half)
    float HitPointHeight = 0.5f;
    engine::LayerMask ObstacleHitMask = engine::LayerMask::of(8);
    float ChangeHorizontalOffsetSpeed = 3;    // m/s of lateral offset at full urgency
    float OffsetForMainHitPoints = 0.7f;      // front corner origins outside the half width
    float OffsetForMainHitDirections = 0.8f;  // inward slant of the front rays
    float OffsetForAdditionalHitPoints = 1.2f;
    float MainHitDellayTime = 0.4f;
    float AdditionalHitDellayTime = 0.6f;

    void reflect(engine::Fields& f) {
        f("Aggressiveness", Aggressiveness);
        f("ObstacleHitDistance", ObstacleHitDistance);
        f("HitPointHeight", HitPointHeight);
        f("ObstacleHitMask", ObstacleHitMask);
        f("ChangeHorizontalOffsetSpeed", ChangeHorizontalOffsetSpeed);
        f("OffsetForMainHitPoints", OffsetForMainHitPoints);
        f("OffsetForMainHitDirections", OffsetForMainHitDirections);
        f("OffsetForAdditionalHitPoints", OffsetForAdditionalHitPoints);
        f("MainHitDellayTime", MainHitDellayTime);
        f("AdditionalHitDellayTime", AdditionalHitDellayTime);
    }
};

struct DriftAIConfig {
    float ObstacleHitDistance = 15;
    float HitPointHeight = 0.5f;
    engine::LayerMask ObstacleHitMask = engine::LayerMask::of(8);
    float HitDellayTime = 0.5f;

    void reflect(engine::Fields& f) {
        f("ObstacleHitDistance", ObstacleHitDistance);
        f("HitPointHeight", HitPointHeight);
        f("ObstacleHitMask", ObstacleHitMask);
        f("HitDellayTime", HitDellayTime);
    }
};

struct PursuitAIConfig {
    // Layers 0, 8, 10, 11, 12, 13, 15 and 17: the target must be on one of them to be seen.
    engine::LayerMask ObstacleHitMask = 179457;
    float HitPointHeight = 0.5f;
    float VisibilityArea = 150;               // sight ray length
    float VisibilityAreaIgnoreObstacle = 30;  // noticed within this without line of sight
    float HitDellayTime = 5;

    void reflect(engine::Fields& f) {
        f("ObstacleHitMask", ObstacleHitMask);
        f("HitPointHeight", HitPointHeight);
        f("VisibilityArea", VisibilityArea);
        f("VisibilityAreaIgnoreObstacle", VisibilityAreaIgnoreObstacle);
        f("HitDellayTime", HitDellayTime);
    }
};

class BaseAIConfigAsset : public engine::DataAsset {
    SANDBOX_ASSET(BaseAIConfigAsset)
public:
    BaseAIConfig AIConfig;
    void reflect(engine::Fields& f) override { f("AIConfig", AIConfig); }
};

class RaceAIConfigAsset : public BaseAIConfigAsset {
    SANDBOX_ASSET(RaceAIConfigAsset)
public:
    ai::RaceAIConfig RaceAIConfig;
    void reflect(engine::Fields& f) override {
        BaseAIConfigAsset::reflect(f);
        f("RaceAIConfig", RaceAIConfig);
    }
};

class DriftAIConfigAsset : public BaseAIConfigAsset {
    SANDBOX_ASSET(DriftAIConfigAsset)
public:
    ai::DriftAIConfig DriftAIConfig;
    void reflect(engine::Fields& f) override {
        BaseAIConfigAsset::reflect(f);
        f("DriftAIConfig", DriftAIConfig);
    }
};

class PursuitAIConfigAsset : public BaseAIConfigAsset {
    SANDBOX_ASSET(PursuitAIConfigAsset)
public:
    ai::PursuitAIConfig PursuitAIConfig;
    void reflect(engine::Fields& f) override {
        BaseAIConfigAsset::reflect(f);
        f("PursuitAIConfig", PursuitAIConfig);
    }
};

}  // namespace ai
