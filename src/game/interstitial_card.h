#pragma once
// The desktop's interstitial: a card over the whole screen with the placement's
// name and a close button. The button stays hidden for the card's first three
// seconds of real time (the game's time scale does not shorten it), then a click
// or Close() removes the card.

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "game/ad_service.h"

namespace game {

class InterstitialCard : public engine::Component {
    SANDBOX_COMPONENT(InterstitialCard)
public:
    static constexpr float kCloseDelay = 3.0f;  // real seconds before the card may be closed

    // Builds the card's widgets under a new object of `scene`.
    static InterstitialCard* Open(engine::Scene& scene, const std::string& placement);

    float RemainingLockTime() const { return remaining_; }
    bool CanClose() const { return remaining_ <= 0.0f; }
    // Removes the card; ignored while the close button is still hidden.
    void Close();

    void onFrame() override;

private:
    float remaining_ = kCloseDelay;
    engine::Handle<engine::Button> closeButton_;
    engine::Subscription closeClick_;
};

// The desktop service: always has an ad ready, shows it as an InterstitialCard in
// the current scene.
class LocalAdService : public IAdService {
public:
    void Initialize(const std::string& gameId) override { gameId_ = gameId; }
    bool IsReady(const std::string&) const override { return true; }
    void Show(const std::string& placement) override;
    const std::string& GameId() const { return gameId_; }

private:
    std::string gameId_;
};

}  // namespace game
