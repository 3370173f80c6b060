#pragma once
// The traffic panel: shows the traffic manager's pool size and the number of
// cars driving (refreshed every second), and sets the density from a slider.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

class ITrafficDensity;

class DensityController : public engine::Component {
    SANDBOX_COMPONENT(DensityController)
public:
    engine::Handle<engine::Text> poolSizeText;
    engine::Handle<engine::Text> densityText;
    engine::Handle<engine::Text> activeText;
    engine::Handle<engine::Slider> densitySlider;

    void reflect(engine::Fields& f) override;
    void onStart() override;

    void SetDensity();

private:
    engine::Routine UpdateText();
    engine::Subscription sliderChange_;
};

}  // namespace game
