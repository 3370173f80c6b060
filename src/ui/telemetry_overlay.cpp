/*
 * Builds a hidden panel of plots, bars and labels in code, then feeds it from one car. The fixed
 * step appends a sample to a time-ordered queue and trims it to the history length. The drawn
 * frame polls the key and, while the panel is active, copies the queue into the plots and reads
 * wheels and part health straight from the car. Create leaves Car empty, so its owner has to set
 * it; until then nothing is sampled and the caption says there is no car.
 */
#include "ui/telemetry_overlay.h"

#include <algorithm>
#include <cstdio>

#include "damage/damageable_object.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace ui {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kPanelWidth = 520.0f, kPanelHeight = 462.0f;
const engine::Color kBack(0.03f, 0.04f, 0.07f, 0.78f);
const engine::Color kPlotBack(0.08f, 0.1f, 0.15f, 0.9f);

// A rectangle in the panel: from its top left corner, canvas units.
engine::RectTransform* place(engine::SceneObject& o, float x, float y, float w, float h) {
    auto* r = o.addComponent<engine::RectTransform>();
    r->anchorMin = r->anchorMax = {0.0f, 1.0f};
    r->pivot = {0.0f, 1.0f};
    // Anchor and pivot sit at the top left and canvas y grows upwards, so the downward offset is
    // negated: y = 40 becomes -40.
    r->anchoredPosition3D = {x, -y, 0.0f};
    r->sizeDelta = {w, h};
    return r;
}

engine::Text* label(engine::Scene& scene, engine::SceneObject& parent, const std::string& text, float x, float y, float w, float size = 14.0f) {
    engine::SceneObject* o = scene.createObject("Label", &parent);
    // The box is 1.4 font sizes high, 19.6 units at the default size of 14.
    place(*o, x, y, w, size * 1.4f);
    auto* t = o->addComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->wrap = false;
    return t;
}

engine::Plot* plot(engine::Scene& scene, engine::SceneObject& parent, const char* name, float x, float y, float w, float h) {
    engine::SceneObject* o = scene.createObject(name, &parent);
    place(*o, x, y, w, h);
    auto* p = o->addComponent<engine::Plot>();
    p->color = kPlotBack;
    return p;
}

// A bar that fills upwards (or rightwards) by its fill amount over a dim track.
engine::Image* bar(engine::Scene& scene, engine::SceneObject& parent, float x, float y, float w, float h, const engine::Color& color,
                   bool horizontal) {
    engine::SceneObject* track = scene.createObject("Track", &parent);
    place(*track, x, y, w, h);
    auto* back = track->addComponent<engine::Image>();
    back->color = kPlotBack;
    back->pointerTarget = false;
    engine::SceneObject* o = scene.createObject("Bar", track);
    auto* r = o->addComponent<engine::RectTransform>();
    // Anchors on the track's opposite corners with a zero size delta make the bar cover its track
    // exactly, so only the fill amount changes what is seen.
    r->anchorMin = {0.0f, 0.0f};
    r->anchorMax = {1.0f, 1.0f};
    r->sizeDelta = {0.0f, 0.0f};
    auto* image = o->addComponent<engine::Image>();
    image->color = color;
    image->filled = true;
    image->fillMethod = horizontal ? engine::FillMethod::Horizontal : engine::FillMethod::Vertical;
    image->fillAmount = 0.0f;
    image->pointerTarget = false;
    return image;
}

template <class T>
engine::Handle<T> handle(T* p) {
    return engine::Handle<T>(p);
}

}  // namespace

TelemetryOverlay* TelemetryOverlay::Create(engine::Scene& scene) {
    engine::SceneObject* root = scene.createObject("TelemetryOverlay");
    auto* canvas = root->addComponent<engine::Canvas>();
    canvas->drawOrder = 25;  // over the dashboard, under the game HUD (30) so help and pause cover it
    canvas->referenceSize = {1280.0f, 720.0f};
    auto* rr = root->addComponent<engine::RectTransform>();
    rr->anchorMin = {0.0f, 0.0f};
    rr->anchorMax = {1.0f, 1.0f};
    rr->sizeDelta = {0.0f, 0.0f};
    // The component sits on the root, not on the panel that Toggle switches off, so sampling and
    // the key poll go on while the panel is hidden.
    auto* overlay = root->addComponent<TelemetryOverlay>();

    engine::SceneObject* panel = scene.createObject("Panel", root);
    auto* pr = panel->addComponent<engine::RectTransform>();
    pr->anchorMin = pr->anchorMax = {1.0f, 1.0f};
    pr->pivot = {1.0f, 1.0f};
    pr->anchoredPosition3D = {-12.0f, -40.0f, 0.0f};
    pr->sizeDelta = {kPanelWidth, kPanelHeight};
    auto* back = panel->addComponent<engine::Image>();
    back->color = kBack;
    back->pointerTarget = false;
    overlay->_Panel = handle(panel);

    overlay->_Caption = handle(label(scene, *panel, "", 12, 6, 496, 15));
    label(scene, *panel, "speed, km/h (10 s)", 12, 26, 200, 11);
    overlay->_Speed = handle(plot(scene, *panel, "SpeedPlot", 12, 40, 496, 60));
    label(scene, *panel, "engine, rpm", 12, 104, 200, 11);
    overlay->_Rpm = handle(plot(scene, *panel, "RpmPlot", 12, 118, 496, 52));
    label(scene, *panel, "gear", 12, 174, 200, 11);
    overlay->_Gear = handle(plot(scene, *panel, "GearPlot", 12, 188, 496, 32));

    label(scene, *panel, "wheels: slip | load (FL FR RL RR)", 12, 226, 300, 11);
    for (int i = 0; i < kWheelBars; ++i) {
        // Each wheel takes 82 units: two 34-wide bars with a gap of 4, then 10 free. The fourth
        // starts at 258 and ends at 330, short of the g-g plot at 352.
        const float x = 12.0f + static_cast<float>(i) * 82.0f;
        overlay->_SlipBars.push_back(handle(bar(scene, *panel, x, 242, 34, 90, engine::Color(1.0f, 0.55f, 0.2f, 1.0f), false)));
        overlay->_LoadBars.push_back(handle(bar(scene, *panel, x + 38, 242, 34, 90, engine::Color(0.3f, 0.75f, 1.0f, 1.0f), false)));
    }
    label(scene, *panel, "g-g (3 s)", 352, 226, 150, 11);
    engine::Plot* gg = plot(scene, *panel, "GgPlot", 352, 242, 156, 150);
    // Refresh sets the ranges of the other plots but leaves this one, so zero g stays in the
    // centre.
    gg->rangeMin = {-kGgRange, -kGgRange};
    gg->rangeMax = {kGgRange, kGgRange};
    gg->zeroAxes = true;
    gg->lineWidth = 1.6f;
    overlay->_Gg = handle(gg);

    overlay->_PartsCaption = handle(label(scene, *panel, "parts' health", 12, 338, 300, 11));
    for (int i = 0; i < kMaxParts; ++i) {
        // Four columns, filled row by row: part 5 lands in column 1, row 1, at x = 96, y = 380.
        // With 16 parts the last bars end at 454 of the panel's 462 units, so a larger kMaxParts
        // needs a taller panel.
        const float x = 12.0f + static_cast<float>(i % 4) * 84.0f;
        const float y = 354.0f + static_cast<float>(i / 4) * 26.0f;
        overlay->_PartNames.push_back(handle(label(scene, *panel, "", x, y, 80, 10)));
        overlay->_PartBars.push_back(handle(bar(scene, *panel, x, y + 14, 78, 8, engine::Color(0.35f, 0.9f, 0.4f, 1.0f), true)));
    }
    panel->setActive(false);
    return overlay;
}

void TelemetryOverlay::Toggle() {
    if (engine::SceneObject* panel = _Panel.get()) {
        panel->setActive(!panel->activeSelf());
        // Fills the widgets at once, so the panel does not open with old contents when the caller
        // is not onFrame.
        if (panel->activeSelf()) Refresh();
    }
}

bool TelemetryOverlay::Shown() const {
    const engine::SceneObject* panel = _Panel.get();
    return panel && panel->activeInHierarchy();
}

void TelemetryOverlay::Sample_() {
    vehicle::CarController* car = Car.get();
    if (car != _SampledCar.get()) {
        _Samples.clear();  // another car: its own history
        // The stored velocity belongs to the previous car. A difference against it would show as a
        // false jolt, so the new car's first sample keeps g at zero.
        _HaveVelocity = false;
        _SampledCar = Car;
    }
    if (!car || !car->RB()) return;
    const float now = engine::Time::time();
    const float dt = engine::Time::fixedDeltaTime();
    const glm::vec3 v = car->RB()->velocity();
    Sample s;
    s.time = now;
    s.speedKmh = car->CurrentSpeed() * 3.6f;
    s.rpm = car->EngineRPM();
    s.gear = car->CurrentGear();
    if (_HaveVelocity && dt > 0.0f) {
        // Velocity change over one fixed step, projected on the car's own axes; the vertical part
        // is dropped. Gaining 0.2 m/s forwards in 0.02 s is 10 m/s², about 1.02 g.
        const glm::vec3 a = (v - _LastVelocity) / dt;
        s.g = {glm::dot(a, car->transform().right()) / kGravity, glm::dot(a, car->transform().forward()) / kGravity};
    }
    _LastVelocity = v;
    _HaveVelocity = true;
    // Samples enter in time order, so the trimming below needs to look just at the front of the
    // queue.
    _Samples.push_back(s);
    while (!_Samples.empty() && _Samples.front().time < now - kHistorySeconds) _Samples.pop_front();
}

void TelemetryOverlay::onFixedStep() { Sample_(); }

void TelemetryOverlay::onFrame() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    engine::input::Keyboard* keyboard = system ? system->keyboard() : nullptr;
    const bool down = keyboard && keyboard->isKeyPressed("f4");
    // Acts on the press edge; without _KeyWasDown a held key would flip the panel on every frame.
    if (down && !_KeyWasDown) Toggle();
    _KeyWasDown = down;
    if (Shown()) Refresh();
}

void TelemetryOverlay::Refresh() {
    vehicle::CarController* car = Car.get();
    // Time comes from the newest sample, not the clock, so the plots hold still when sampling
    // stops.
    const float now = _Samples.empty() ? 0.0f : _Samples.back().time;
    const float from = now - kHistorySeconds;
    // Starting values that the samples can only widen: a parked car still gets a speed axis of 0
    // to 55 km/h (50 * 1.1) rather than one with no height.
    float topSpeed = 50.0f, topRpm = car ? std::max(car->MaxRPM(), 1000.0f) : 8000.0f;
    int topGear = 1, lowGear = -1;
    for (const Sample& s : _Samples) {
        topSpeed = std::max(topSpeed, s.speedKmh);
        topRpm = std::max(topRpm, s.rpm);
        topGear = std::max(topGear, s.gear);
        lowGear = std::min(lowGear, s.gear);
    }
    // Rewrites a plot's single series from the queue, with sample time as x and `value` choosing
    // y. The newest sample is at the right edge; a history shorter than 10 s starts part of the
    // way across.
    auto series = [&](engine::Plot* p, float top, float bottom, const engine::Color& color, auto value) {
        if (!p) return;
        p->rangeMin = {from, bottom};
        p->rangeMax = {now, top};
        p->series.resize(1);
        auto& points = p->series[0].points;
        points.clear();
        for (const Sample& s : _Samples) points.emplace_back(s.time, value(s));
        p->series[0].color = color;
    };
    series(_Speed.get(), topSpeed * 1.1f, 0.0f, engine::Color(0.4f, 1.0f, 0.5f, 1.0f), [](const Sample& s) { return s.speedKmh; });
    series(_Rpm.get(), topRpm * 1.05f, 0.0f, engine::Color(1.0f, 0.8f, 0.3f, 1.0f), [](const Sample& s) { return s.rpm; });
    // Half a gear of margin keeps the line off the edges: gears -1 to 5 give a range of -1.5 to
    // 5.5.
    series(_Gear.get(), static_cast<float>(topGear) + 0.5f, static_cast<float>(lowGear) - 0.5f, engine::Color(0.6f, 0.8f, 1.0f, 1.0f),
           [](const Sample& s) { return static_cast<float>(s.gear); });
    if (engine::Plot* gg = _Gg.get()) {
        gg->series.resize(1);
        auto& dots = gg->series[0];
        dots.style = engine::Plot::Style::Dots;
        dots.color = engine::Color(1.0f, 0.45f, 0.8f, 1.0f);
        dots.points.clear();
        for (const Sample& s : _Samples)
            if (s.time >= now - kGgSeconds) dots.points.push_back(s.g);
    }
    if (engine::Text* caption = _Caption.get()) {
        // snprintf cuts the text at 159 characters plus the terminator, so a long vehicle name
        // shortens the caption instead of overrunning the buffer.
        char line[160];
        if (car && !_Samples.empty())
            std::snprintf(line, sizeof line, "%s   %.0f km/h   %.0f rpm   gear %d", car->VehicleName.c_str(), _Samples.back().speedKmh,
                          _Samples.back().rpm, _Samples.back().gear);
        else
            std::snprintf(line, sizeof line, "no car to watch");
        caption->text = line;
    }
    // Wheels in the car's own order; the weight on one of four at rest is a quarter bar.
    const float weight = car && car->RB() ? car->RB()->mass() * kGravity : 1.0f;
    for (int i = 0; i < kWheelBars; ++i) {
        // A car with fewer than four wheels gives null here and empty bars; wheels past the fourth
        // are not shown.
        const vehicle::Wheel* w = car && static_cast<std::size_t>(i) < car->Wheels.size() ? car->Wheels[static_cast<std::size_t>(i)].get() : nullptr;
        // Both slips combine as a vector length: 0.3 forward and 0.4 sideways give 0.5, half a
        // bar.
        const float slip = w ? std::hypot(w->CurrentForwardSlip(), w->CurrentSidewaysSlip()) : 0.0f;
        const float load = w && w->IsGrounded() ? w->GetHit().force : 0.0f;
        if (auto* b = _SlipBars[static_cast<std::size_t>(i)].get()) b->fillAmount = std::clamp(slip / kSlipRange, 0.0f, 1.0f);
        // A full bar is half the car's weight. At 1200 kg the weight is 11772 N, so 2943 N on one
        // wheel fills half the bar.
        if (auto* b = _LoadBars[static_cast<std::size_t>(i)].get()) b->fillAmount = std::clamp(load / (weight * 0.5f), 0.0f, 1.0f);
    }
    // Gathered anew on each refresh, so these raw pointers are not kept beyond the call.
    std::vector<const damage::DamageableObject*> parts;
    if (car)
        for (const damage::DamageableObject* part : car->object().getComponentsInChildren<damage::DamageableObject>(true))
            if (static_cast<int>(parts.size()) < kMaxParts) parts.push_back(part);
    for (std::size_t i = 0; i < _PartBars.size(); ++i) {
        // Slots beyond the parts found get null, which blanks the name, empties the bar and makes
        // its colour transparent.
        const damage::DamageableObject* part = i < parts.size() ? parts[i] : nullptr;
        if (auto* t = _PartNames[i].get()) t->text = part ? part->object().name().substr(0, 14) : "";
        if (auto* b = _PartBars[i].get()) {
            const float health = part ? part->HealthPercent() : 0.0f;
            b->fillAmount = health;
            // Health runs from 0 to 1 and blends red into green: 0 gives (1, 0.35, 0.3), 1 gives
            // (0, 0.9, 0.3).
            b->color = engine::Color(1.0f - health, 0.35f + 0.55f * health, 0.3f, part ? 1.0f : 0.0f);
        }
    }
}

}  // namespace ui
