#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "game/audio_stand_ins.h"
#include "game/density_controller.h"
#include "game/disappearing_text.h"
#include "game/interstitial_ads.h"
#include "game/interstitial_card.h"
#include "game/game_controller.h"
#include "game/player_controller.h"

namespace game {

void registerGameTypes() {
    engine::typeRegistry().addComponent<GameController>();
    engine::typeRegistry().addComponent<PlayerController>();
    engine::typeRegistry().addComponent<AudioListener>();
    engine::typeRegistry().addComponent<InterstitialAds>();
    engine::typeRegistry().addComponent<InterstitialCard>();
    engine::typeRegistry().addComponent<DensityController>();
    engine::typeRegistry().addComponent<DisappearingText>();
}

}  // namespace game
