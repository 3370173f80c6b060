#pragma once
// A keyboard or gamepad focus that moves through the widgets under one object
// (a menu's canvas) and works the focused one: pressing clicks a button or opens
// a dropdown's list, stepping moves a slider or a dropdown's choice.
//
// The widgets in reach are the buttons, sliders and dropdowns that a click at
// their centre would hit, in the order of the tree (which is how menus are laid
// out, top to bottom). So a panel or an open list in front leaves the widgets
// behind it out, just as it does for the pointer, and a hidden panel's widgets
// are never focused.

#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/interactive_widget.h"

namespace engine {

class SceneObject;

class WidgetNavigation {
public:
    explicit WidgetNavigation(SceneObject& root) : root_(&root) {}

    std::vector<InteractiveWidget*> reachable() const;
    // Null when nothing holds the focus or the focused widget is out of reach.
    InteractiveWidget* focused() const;
    // One widget on (+1) or back (-1), wrapping around; without a focus the
    // first step goes to the first widget (back: the last).
    void move(int step);
    // Clicks the focused button, or opens the focused dropdown's list and puts
    // the focus on its chosen entry. False when there is nothing to press.
    bool press();
    // Steps the focused slider by a twentieth of its range (whole-number sliders
    // by at least one) or the focused dropdown to the next or previous option.
    void adjust(int direction);
    // Leaves the focus, e.g. when the pointer moves.
    void clear();

private:
    void focus(InteractiveWidget* widget);

    SceneObject* root_;
    Handle<InteractiveWidget> focus_;
};

}  // namespace engine
