#pragma once
// The ear of the mix: the object it sits on is where sounds are heard from,
// moving with it (its velocity gives the Doppler shift).

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

// Only one listener is heard through at a time: the first one switched on, until
// it is switched off or destroyed; then the next one whose frame runs takes over.
// So with two players on one screen the one set up first is heard, and the other
// player's car sounds from where it is.
class AudioListener : public Component {
    SANDBOX_COMPONENT(AudioListener)
public:
    void onEnable() override;
    void onAfterFrame() override;
    void onDisable() override;
    void onDestroy() override;
    // The listener the mix is heard from, or nullptr.
    static AudioListener* active();

private:
    glm::vec3 lastPosition_{0.0f};  // world metres, at the last frame
    bool hasPosition_ = false;      // false until a frame has run since it was switched on
};

}  // namespace engine
