/*
 * Restores the static state directly on its owning classes, needing no scene or object.
 */
#include "game/session_statics.h"

#include "game/help_overlay.h"
#include "game/interstitial_ads.h"

namespace game {

void ResetSessionStatics() {
    HelpOverlay::ResetFirstDrive();
    InterstitialAds::reklamsayisi = 0;
}

}  // namespace game
