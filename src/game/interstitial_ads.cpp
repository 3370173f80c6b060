#include "game/interstitial_ads.h"

#include "game/ad_service.h"

namespace game {

void InterstitialAds::onStart() {
    adService().Initialize(andraidID);
    reklamsayisi += 1;
    if (reklamsayisi == 2) {
        ShowIntersitialAd();
        reklamsayisi = 0;
    }
}

void InterstitialAds::ShowIntersitialAd() {
    // An ad that is not ready is skipped for this turn; the count restarts all the same.
    if (adService().IsReady(kPlacement)) adService().Show(kPlacement);
}

}  // namespace game
