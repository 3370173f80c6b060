#pragma once
// Starts the ad service and shows a full-screen ad on every second start of a
// scene that carries this component. The count of starts is shared by every
// instance and survives scene loads.

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class InterstitialAds : public engine::Component {
    SANDBOX_COMPONENT(InterstitialAds)
public:
    static constexpr const char* kPlacement = "Interstitial_Android";

    std::string andraidID = "5102438";  // the ad service's identifier of this game
    static inline int reklamsayisi = 0;  // starts since the last ad

    void reflect(engine::Fields& f) override { f("andraidID", andraidID); }
    void onStart() override;

    void ShowIntersitialAd();
};

}  // namespace game
