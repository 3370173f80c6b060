#pragma once
// A value between a minimum and a maximum, set by dragging along the widget.
//
// Value rules: whole-number sliders round to the nearest integer (halves to
// even) first; then the value is limited to [min, max] (with the two swapped
// when min > max); a NaN is refused. onValueChanged is raised only when the
// stored value actually changes, also when a new minimum, maximum or
// whole-number setting moves it.

#include <span>

#include "engine/core/event.h"
#include "engine/ui/interactive_widget.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
std::span<const char* const> enumNames(SliderDirection);

class Slider : public InteractiveWidget, public PointerDragHandler {
    SANDBOX_COMPONENT(Slider)
public:
    Event<float> onValueChanged;
    SliderDirection direction = SliderDirection::LeftToRight;
    Handle<RectTransform> fill;  // stretched from the start to the value
    Handle<RectTransform> knob;  // placed at the value

    float value() const { return value_; }
    void setValue(float v);
    void setValueSilently(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);
    // Where the value lies between min and max, 0..1 (0 when they are equal).
    float fraction() const;
    void setFraction(float t);
    // The value the rules make of `v` (see above), or the current value for NaN.
    float constrain(float v) const;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onCreate() override;
    void reflect(Fields& f) override;

private:
    void set(float v, bool notify);
    void setFromPointer(const glm::vec2& screenPoint);
    void updateVisuals();

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
};

}  // namespace engine
