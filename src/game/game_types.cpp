/*
 * Hands the component classes of the game layer to the engine's type registry in one function with
 * no conditions, so the same set is registered on every platform. It keeps no state of its own:
 * each call goes straight to the shared registry. The class headers are included above because
 * each entry names its class as a template argument.
 */
#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "game/density_controller.h"
#include "game/disappearing_text.h"
#include "game/interstitial_ads.h"
#include "game/interstitial_card.h"
#include "game/fps_counter.h"
#include "game/game_controller.h"
#include "game/help_overlay.h"
#include "game/key_bindings_panel.h"
#include "game/menu.h"
#include "game/menu_action.h"
#include "game/menu_manager.h"
#include "game/menu_navigation.h"
#include "game/pause_menu.h"
#include "game/orbiting_view.h"
#include "game/player_controller.h"
#include "game/quality_switch.h"
#include "game/race_track_ground.h"
#include "game/sound_options.h"
#include "game/target_frame_switch.h"

namespace game {

void registerGameTypes() {
    // A new component class needs an entry in this list and its header among the includes.
    // InterstitialCard is listed too, although InterstitialCard::Open also adds it to an object
    // directly from code.
    engine::typeRegistry().addComponent<GameController>();
    engine::typeRegistry().addComponent<PlayerController>();
    engine::typeRegistry().addComponent<InterstitialAds>();
    engine::typeRegistry().addComponent<InterstitialCard>();
    engine::typeRegistry().addComponent<DensityController>();
    engine::typeRegistry().addComponent<DisappearingText>();
    engine::typeRegistry().addComponent<Menu>();
    engine::typeRegistry().addComponent<MenuManager>();
    engine::typeRegistry().addComponent<MenuNavigation>();
    engine::typeRegistry().addComponent<QualitySwitch>();
    engine::typeRegistry().addComponent<TargetFrameSwitch>();
    engine::typeRegistry().addComponent<FPSCounter>();
    engine::typeRegistry().addComponent<PauseMenu>();
    engine::typeRegistry().addComponent<HelpOverlay>();
    engine::typeRegistry().addComponent<MenuAction>();
    engine::typeRegistry().addComponent<OrbitingView>();
    engine::typeRegistry().addComponent<SoundOptions>();
    engine::typeRegistry().addComponent<KeyBindingsPanel>();
    engine::typeRegistry().addComponent<RaceTrackGround>();
}

}  // namespace game
