/*
 * Turns pointer positions and setter calls into one stored value and moves the fill and knob to
 * match. Changes go through set(), which constrains, compares, stores, updates the visuals and
 * then notifies; only onCreate() and reflect() write the value directly. The visuals are driven by
 * anchors alone, so the layout does the actual placing.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {

// The names stand in the order of the enumerators.
std::span<const char* const> enumNames(SliderDirection) {
    static constexpr std::array<const char*, 4> names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
    return names;
}

// NaN yields the current value, which set() then sees as no change. Because the limits come after
// rounding, they win: on a whole-number slider from 0 to 10, 10.6 rounds to 11 and ends at 10.
float Slider::constrain(float v) const {
    if (std::isnan(v)) return value_;
    if (whole_) v = std::nearbyint(v);
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    return std::clamp(v, lo, hi);
}

void Slider::set(float v, bool notify) {
    const float next = constrain(v);
    if (next == value_) return;
    // Stored before the event is raised, so a listener reads the new value, and one that sets the
    // same value again stops at the comparison above.
    value_ = next;
    updateVisuals();
    if (notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueSilently(float v) { set(v, false); }

void Slider::setMinValue(float v) {
    if (std::isnan(v)) return;
    min_ = v;
    set(value_, true);
    // set() returns early if the value stays, yet its place in the range has moved: 5 in 0 to 10
    // lies at 0.5, but at 0.75 once the minimum is -10.
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    if (std::isnan(v)) return;
    max_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    set(value_, true);
}

float Slider::fraction() const {
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Equal limits would divide by zero.
    if (!(hi > lo)) return 0.0f;
    const float t = (value_ - lo) / (hi - lo);
    return std::isfinite(t) ? t : 0.0f;  // infinite ranges have no meaningful position
}

// Swapped limits are put in order and do not reverse the slider: 0.25 between 20 and 10 gives
// 12.5.
void Slider::setFraction(float t) {
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    setValue(lo + (hi - lo) * std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f));
}

void Slider::setFromPointer(const glm::vec2& screenPoint) {
    if (!interactable) return;
    // The track is the parent of the fill (the area it stretches in), else the slider itself.
    const RectTransform* track = fill ? fill->parentRect() : nullptr;
    // The fill cannot serve as the track itself, since its own size changes with the value.
    if (!track) track = object().getComponent<RectTransform>();
    if (!track) return;
    const auto local = track->screenToLocal(screenPoint);
    if (!local) return;
    const Rect r = track->rect();
    float t = 0.0f;
    // Local coordinates start at the pivot, so the near edge is subtracted. On a track 200 wide
    // with a centred pivot, x = 50 gives (50 + 100) / 200 = 0.75 from left to right and 0.25 the
    // other way.
    switch (direction) {
        case SliderDirection::LeftToRight: t = r.size.x > 0 ? (local->x - r.min.x) / r.size.x : 0.0f; break;
        case SliderDirection::RightToLeft: t = r.size.x > 0 ? (r.max().x - local->x) / r.size.x : 0.0f; break;
        case SliderDirection::BottomToTop: t = r.size.y > 0 ? (local->y - r.min.y) / r.size.y : 0.0f; break;
        case SliderDirection::TopToBottom: t = r.size.y > 0 ? (r.max().y - local->y) / r.size.y : 0.0f; break;
    }
    setFraction(t);
}

void Slider::onPointerDown(const PointerEvent& e) {
    InteractiveWidget::onPointerDown(e);
    setFromPointer(e.position);
}

void Slider::onPointerDrag(const PointerEvent& e) { setFromPointer(e.position); }

void Slider::updateVisuals() {
    const float t = fraction();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    // At t = 0.3 the bar spans 0 to 0.3 of its parent, or 0.7 to 1 when reversed; across the other
    // axis it keeps the full 0 to 1.
    if (RectTransform* bar = fill.get()) {
        bar->anchorMin = glm::vec2(0.0f);
        bar->anchorMax = glm::vec2(1.0f);
        if (reversed) bar->anchorMin[axis] = 1.0f - t;
        else bar->anchorMax[axis] = t;
    }
    if (RectTransform* k = knob.get()) {
        k->anchorMin = glm::vec2(0.0f);
        k->anchorMax = glm::vec2(1.0f);
        // Equal anchors pin the knob to one point along the axis.
        k->anchorMin[axis] = k->anchorMax[axis] = reversed ? 1.0f - t : t;
    }
}

void Slider::onCreate() {
    // Data files set the raw fields; bring the value in line with the rules once.
    value_ = constrain(std::isnan(value_) ? min_ : value_);
    updateVisuals();
}

void Slider::reflect(Fields& f) {
    InteractiveWidget::reflect(f);
    f("minValue", min_);
    f("maxValue", max_);
    f("wholeNumbers", whole_);
    f("value", value_);
    f("direction", direction);
    f("fill", fill);
    f("knob", knob);
}

}  // namespace engine
