/*
 * Finds the widgets that focus may rest on by casting a ray at each one's own centre, and keeps a
 * handle to the focused one. The reachable list is computed anew on every query, so each answer
 * fits the tree as it stands. press and adjust start from focused, so a widget that has gone out
 * of reach is not operated even though the handle still refers to it. Every change of focus runs
 * through focus, which keeps the widgets' own focus flags in step with the handle.
 */
#include "engine/ui/widget_navigation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget_raycast.h"

namespace engine {

namespace {

bool isWithin(const SceneObject* object, const SceneObject& ancestor) {
    for (; object; object = object->parent())
        if (object == &ancestor) return true;
    return false;
}

bool reachableByClick(InteractiveWidget& widget) {
    const RectTransform* rect = widget.object().getComponent<RectTransform>();
    if (!rect) return false;
    const Rect box = rect->screenRect();
    const std::vector<WidgetHit> hits = raycastWidgets(widget.scene(), box.center());
    // Only the frontmost hit counts. It may belong to a child, such as a label on a button, so the
    // check climbs from the hit object up to the widget.
    return !hits.empty() && isWithin(hits.front().object, widget.object());
}

bool navigable(const InteractiveWidget& widget) {
    return dynamic_cast<const Button*>(&widget) || dynamic_cast<const Slider*>(&widget) ||
           dynamic_cast<const Dropdown*>(&widget);
}

}  // namespace

std::vector<InteractiveWidget*> WidgetNavigation::reachable() const {
    std::vector<InteractiveWidget*> out;
    for (InteractiveWidget* w : root_->getComponentsInChildren<InteractiveWidget>())
        if (w->isActiveAndEnabled() && w->interactable && navigable(*w) && reachableByClick(*w)) out.push_back(w);
    return out;
}

// The handle is left alone when its widget is out of reach, so the focus returns by itself if the
// widget can be reached again.
InteractiveWidget* WidgetNavigation::focused() const {
    InteractiveWidget* w = focus_.get();
    if (!w) return nullptr;
    const auto in = reachable();
    return std::find(in.begin(), in.end(), w) != in.end() ? w : nullptr;
}

void WidgetNavigation::focus(InteractiveWidget* widget) {
    // Focusing the same widget again skips the switch-off, so it gets no false in between.
    if (InteractiveWidget* old = focus_.get(); old && old != widget) old->setFocused(false);
    focus_ = Handle<InteractiveWidget>(widget);
    if (widget) widget->setFocused(true);
}

void WidgetNavigation::clear() { focus(nullptr); }

void WidgetNavigation::move(int step) {
    const auto in = reachable();
    if (in.empty() || step == 0) return;
    const auto at = std::find(in.begin(), in.end(), focus_.get());
    const int n = static_cast<int>(in.size());
    int next = 0;
    // An empty or unreachable focus is not in the list, so the move enters from one end.
    if (at == in.end()) next = step > 0 ? 0 : n - 1;
    else next = (((static_cast<int>(at - in.begin()) + step) % n) + n) % n;
    focus(in[static_cast<std::size_t>(next)]);
}

bool WidgetNavigation::press() {
    InteractiveWidget* w = focused();
    // Casting a null pointer gives null, so without a focused widget both casts fail and the
    // answer is false.
    if (auto* button = dynamic_cast<Button*>(w)) {
        button->click();
        return true;
    }
    if (auto* dropdown = dynamic_cast<Dropdown*>(w)) {
        dropdown->show();
        // The open list covers the rest of the canvas, so its entries are all
        // that is in reach now, in order.
        const auto entries = reachable();
        const int chosen = dropdown->value();
        // The option index serves as an index into the entries. If it is out of range, the focus
        // stays where it was.
        if (chosen >= 0 && chosen < static_cast<int>(entries.size())) focus(entries[static_cast<std::size_t>(chosen)]);
        return true;
    }
    return false;
}

void WidgetNavigation::adjust(int direction) {
    InteractiveWidget* w = focused();
    if (direction == 0) return;
    if (auto* slider = dynamic_cast<Slider*>(w)) {
        const float range = std::abs(slider->maxValue() - slider->minValue());
        // Whole-number sliders round the twentieth and never step by less than 1: a range of 10
        // gives round(0.5) = 1, a range of 100 gives 5.
        const float step = slider->wholeNumbers() ? std::max(1.0f, std::round(range / 20.0f)) : range / 20.0f;
        // A slider may run from a high minValue down to a low maxValue; the sign makes a positive
        // direction lead towards maxValue either way.
        const float sign = slider->maxValue() >= slider->minValue() ? 1.0f : -1.0f;
        slider->setValue(slider->value() + sign * step * static_cast<float>(direction));
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(w)) {
        if (!dropdown->options().empty()) dropdown->setValue(dropdown->value() + direction);
    }
}

}  // namespace engine
