#pragma once
// A choice among text options. Clicking it opens a list below it (drawn over
// everything of its canvas); clicking an entry selects it and closes the list,
// clicking anywhere else only closes it.
//
// Value rules: the value is an index into the options, limited to
// 0 .. count - 1 (0 without options). onValueChanged is raised only when the
// value actually changes.

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/ui/interactive_widget.h"

namespace engine {

class Text;

class Dropdown : public InteractiveWidget, public PointerClickHandler {
    SANDBOX_COMPONENT(Dropdown)
public:
    Event<int> onValueChanged;
    Handle<Text> label;  // shows the chosen option
    float itemHeight = 30.0f;  // canvas units, entries of the open list
    Color listColor{0.15f, 0.15f, 0.18f, 0.95f};
    Color itemTextColor = Color::white();

    const std::vector<std::string>& options() const { return options_; }
    // Replaces the options; the value is limited to the new list (raising the event if it moves).
    void setOptions(std::vector<std::string> options);
    void addOptions(const std::vector<std::string>& options);
    void clearOptions();
    int value() const { return value_; }
    void setValue(int v);
    void setValueSilently(int v);
    // Shows the current option in the caption.
    void showChosenOption();

    bool isExpanded() const { return list_.alive(); }
    void show();
    void hide();
    // Picks an entry of the open list (what clicking it does).
    void choose(int index);

    void onPointerClick(const PointerEvent& e) override;
    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;
    void reflect(Fields& f) override;

private:
    int limited(int v) const;
    void set(int v, bool notify);

    std::vector<std::string> options_;
    int value_ = 0;
    Handle<SceneObject> list_;
    Handle<SceneObject> blocker_;
    std::vector<Subscription> itemClicks_;
};

}  // namespace engine
