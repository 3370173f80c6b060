#pragma once
// Shows the frames per second, measured over intervals of UpdateTime seconds,
// in the text on its own object.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace game {

class FPSCounter : public engine::Component {
    SANDBOX_COMPONENT(FPSCounter)
public:
    float UpdateTime = 0.3f;
    engine::Handle<engine::Text> Text;
    int FpsCount = 0;
    float Timer = 0.0f;

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onAfterFrame() override;
};

}  // namespace game
