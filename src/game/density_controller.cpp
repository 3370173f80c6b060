/*
 * Ties a slider and three texts to the scene's traffic manager. At start the slider takes its
 * range and value from the manager, SetDensity runs once to fill the target text, and then slider
 * changes and a repeating routine keep both sides current. The manager is looked up anew on each
 * use, so no pointer to it is kept between calls.
 */
#include "game/density_controller.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/traffic_density.h"

namespace game {

namespace {

// A float as text the short way: a whole value without decimals ("12"), others
// with up to seven significant digits ("7.6").
std::string floatText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(v));
    return buffer;
}

void setText(const engine::Handle<engine::Text>& t, std::string value) {
    if (auto* text = t.get()) text->text = std::move(value);
}

}  // namespace

void DensityController::reflect(engine::Fields& f) {
    f("poolSizeText", poolSizeText);
    f("densityText", densityText);
    f("activeText", activeText);
    f("densitySlider", densitySlider);
}

void DensityController::onStart() {
    ITrafficDensity* traffic = ITrafficDensity::Instance();
    engine::Slider* slider = densitySlider.get();
    if (!traffic || !slider) {
        engine::log::warning("[" + object().name() + "] DensityController without " +
                           (traffic ? "densitySlider" : "a traffic manager in the scene"));
        return;
    }
    setText(poolSizeText, "Cars In Pool: " + std::to_string(traffic->CarsInPool()));
    // The maximum goes in before the value, so the density is set against the pool-sized range.
    // The value is set silently and the subscription comes later, which leaves the direct call as
    // the start-up's one run of SetDensity.
    slider->setMaxValue(static_cast<float>(traffic->CarsInPool()));
    slider->setValueSilently(static_cast<float>(traffic->Density()));
    SetDensity();
    sliderChange_ = slider->onValueChanged.subscribe([this](float) { SetDensity(); });
    startRoutine(UpdateText());
}

void DensityController::SetDensity() {
    ITrafficDensity* traffic = ITrafficDensity::Instance();
    engine::Slider* slider = densitySlider.get();
    if (!traffic || !slider) return;
    const float value = slider->value();
    // At 7.6 the manager is asked for 7, while the text below shows 7.6.
    traffic->SetDensity(static_cast<int>(value));  // truncated toward zero
    setText(densityText, "Target Density: " + floatText(value));
}

engine::Routine DensityController::UpdateText() {
    for (;;) {
        co_await engine::waitSeconds(1.0f);
        if (ITrafficDensity* traffic = ITrafficDensity::Instance())
            setText(activeText, "Cars Active: " + std::to_string(traffic->CurrentDensity()));
    }
}

}  // namespace game
