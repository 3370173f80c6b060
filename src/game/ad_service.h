#pragma once
// What the game asks of an ad service: start it with the build's game
// identifier, ask whether a placement has an ad ready, show one.
//
// The service in use is process-wide (the ad start count survives scene loads,
// so does the service). Unless a platform installs its own, the desktop one is
// used: a local full-screen card in the current scene, see interstitial_card.h.

#include <memory>
#include <string>

namespace game {

class IAdService {
public:
    virtual ~IAdService() = default;
    virtual void Initialize(const std::string& gameId) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement) = 0;
};

// The service ads go to; never null.
IAdService& adService();
// Replaces the service (tests, other platforms); null restores the desktop one.
void setAdService(std::unique_ptr<IAdService> service);

}  // namespace game
