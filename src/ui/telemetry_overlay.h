#pragma once
// The live telemetry overlay of one car, toggled with F4: speed, engine rpm and
// gear over the last 10 s, each wheel's slip and load as bars, a g-g diagram of
// the last 3 s and the health of each part. Samples every fixed step, shown or
// not, so that it opens with its history; reads the car, never changes it.

#include <deque>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/plot.h"
#include "engine/ui/text.h"

namespace vehicle {
class CarController;
}

namespace ui {

class TelemetryOverlay : public engine::Component {
    SANDBOX_COMPONENT(TelemetryOverlay)
public:
    static constexpr float kHistorySeconds = 10.0f;
    static constexpr float kGgSeconds = 3.0f;
    static constexpr float kGgRange = 1.5f;     // g, each way
    static constexpr float kSlipRange = 1.0f;   // slip at a full bar
    static constexpr int kMaxParts = 16;
    static constexpr int kWheelBars = 4;

    // Builds the overlay on a canvas of its own in `scene`, hidden.
    static TelemetryOverlay* Create(engine::Scene& scene);

    engine::Handle<vehicle::CarController> Car;  // the car watched
    void Toggle();
    bool Shown() const;
    // Fills the widgets from the samples (once per drawn frame while shown).
    void Refresh();

    void onFixedStep() override;
    void onFrame() override;

    struct Sample {
        float time = 0, speedKmh = 0, rpm = 0;
        int gear = 0;
        glm::vec2 g{0.0f};  // lateral (right +), longitudinal (forward +), in g
    };
    const std::deque<Sample>& Samples() const { return _Samples; }

private:
    void Sample_();

    engine::Handle<engine::SceneObject> _Panel;
    engine::Handle<engine::Plot> _Speed, _Rpm, _Gear, _Gg;
    engine::Handle<engine::Text> _Caption, _PartsCaption;
    std::vector<engine::Handle<engine::Image>> _SlipBars, _LoadBars, _PartBars;
    std::vector<engine::Handle<engine::Text>> _PartNames;
    std::deque<Sample> _Samples;
    engine::Handle<vehicle::CarController> _SampledCar;
    glm::vec3 _LastVelocity{0.0f};
    bool _HaveVelocity = false;
    bool _KeyWasDown = false;
};

}  // namespace ui
