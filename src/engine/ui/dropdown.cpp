/*
 * Keeps a list of options with one chosen index, and builds a temporary list of buttons while
 * open. A click on the widget toggles between show() and hide(); a click on an item goes through
 * choose(), which closes the list and then sets the value, while a click on the blocker only
 * closes it. Value changes made in code or by choosing go through set(), which limits the index,
 * refreshes the label and raises the event. The open list exists as scene objects held by handles,
 * so disabling or destroying the dropdown has to remove them.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Catches clicks beside an open list so that they close it instead of reaching
// the widgets behind.
class DropdownBlocker : public Component, public PointerClickHandler {
    SANDBOX_COMPONENT(DropdownBlocker)
public:
    // A handle, checked on use, since the dropdown may be gone when the click arrives.
    Handle<Dropdown> owner;
    void onPointerClick(const PointerEvent&) override {
        if (Dropdown* d = owner.get()) d->hide();
    }
};

RectTransform* addRect(SceneObject& o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    auto* rt = o.addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->setAnchoredPosition(position);
    rt->sizeDelta = size;
    return rt;
}

}  // namespace

// With no options the index is 0, which then points at nothing; code that uses it must still check
// the size.
int Dropdown::limited(int v) const {
    if (options_.empty()) return 0;
    return std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
}

// An unchanged index refreshes the label, because the option's text may differ, but raises no
// event. Otherwise the value and label are updated before the event, so listeners see the new
// state.
void Dropdown::set(int v, bool notify) {
    const int next = limited(v);
    if (next == value_) {
        showChosenOption();
        return;
    }
    value_ = next;
    showChosenOption();
    if (notify) onValueChanged.invoke(value_);
}

void Dropdown::setValue(int v) { set(v, true); }
void Dropdown::setValueSilently(int v) { set(v, false); }

// Limits the old index to the new options: index 4 with only two options left becomes 1, and
// listeners are told.
void Dropdown::setOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    set(value_, true);
    showChosenOption();
}

void Dropdown::addOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    // Appending leaves the index alone, but the first options added to an empty list give the
    // label its text.
    showChosenOption();
}

void Dropdown::clearOptions() {
    options_.clear();
    set(0, true);
    showChosenOption();
}

void Dropdown::showChosenOption() {
    if (Text* t = label.get())
        t->text = value_ >= 0 && static_cast<std::size_t>(value_) < options_.size() ? options_[static_cast<std::size_t>(value_)] : std::string();
}

void Dropdown::onPointerClick(const PointerEvent&) {
    if (!interactable) return;
    if (isExpanded()) hide();
    else show();
}

void Dropdown::show() {
    // An open list must not be built twice, since the handles can hold only one.
    if (isExpanded() || !isActiveAndEnabled() || options_.empty()) return;
    const RectTransform* own = object().getComponent<RectTransform>();
    Canvas* canvas = rootCanvasOf(object());
    // The layout below works in viewport pixels, which a world canvas does not use.
    if (!own || !canvas || canvas->inWorld()) return;
    // Built under the canvas root as its last children, so the list draws (and
    // takes the pointer) in front of everything else on the canvas.
    Scene& s = scene();
    const float scale = canvas->effectiveScale();
    const Rect px = canvas->viewportPixels();
    const auto corners = own->screenCorners();
    // From screen pixels to canvas units counted from the viewport's corner: with scale 2 and a
    // viewport starting at (100, 0), the corner (300, 200) becomes (100, 100).
    const glm::vec2 lowerLeft = (corners[0] - px.min) / scale;
    const float width = glm::length(corners[3] - corners[0]) / scale;

    // Created before the list, so the list lies in front of it and its items still get their
    // clicks.
    SceneObject* blocker = s.createObject("Dropdown Blocker", &canvas->object());
    addRect(*blocker, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    blocker->addComponent<Image>()->color = Color::clear();
    blocker->addComponent<DropdownBlocker>()->owner = Handle<Dropdown>(this);
    blocker_ = Handle<SceneObject>(blocker);

    // Heights of 1 or less, and NaN, fall back to 30.
    const float h = itemHeight > 1.0f ? itemHeight : 30.0f;
    SceneObject* list = s.createObject("Dropdown List", &canvas->object());
    // The pivot is the list's top left corner, placed at the dropdown's lower left, so the list
    // hangs below it; three items of height 30 make it 90 high.
    addRect(*list, {0, 0}, {0, 0}, {0, 1}, lowerLeft, {width, h * static_cast<float>(options_.size())});
    list->addComponent<Image>()->color = listColor;
    list_ = Handle<SceneObject>(list);

    const Text* caption = label.get();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        SceneObject* item = s.createObject("Item " + std::to_string(i), list);
        // Items are stacked downwards from the list's top edge: with height 30, item 2 starts at
        // -60.
        addRect(*item, {0, 1}, {1, 1}, {0.5f, 1}, {0, -h * static_cast<float>(i)}, {0, h});
        auto* bg = item->addComponent<Image>();
        // The chosen item gets a more opaque background.
        bg->color = static_cast<int>(i) == value_ ? Color(1, 1, 1, 0.2f) : Color(1, 1, 1, 0.05f);
        auto* button = item->addComponent<Button>();
        button->colors.highlightedColor = Color(1.6f, 1.6f, 1.6f, 4.0f);
        // A copy for each item, captured by value, because the loop counter is gone when the click
        // comes.
        const int index = static_cast<int>(i);
        itemClicks_.push_back(button->onClick.subscribe([this, index] { choose(index); }));
        SceneObject* itemLabel = s.createObject("Label", item);
        // Stretched over the item but 16 units narrower, which leaves 8 free on each side.
        addRect(*itemLabel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-16, 0});
        auto* text = itemLabel->addComponent<Text>();
        text->text = options_[i];
        text->fontSize = caption ? caption->fontSize : 14.0f;
        text->color = itemTextColor;
        text->verticalAlign = VerticalAlign::Middle;
        text->wrap = false;
    }
}

// Drops the click subscriptions before destroying the buttons they belong to. The handles are
// checked and reset, so calling it with no list open does nothing.
void Dropdown::hide() {
    itemClicks_.clear();
    if (SceneObject* l = list_.get()) scene().destroy(*l);
    if (SceneObject* b = blocker_.get()) scene().destroy(*b);
    list_.reset();
    blocker_.reset();
}

void Dropdown::choose(int index) {
    // Closes first, so listeners to the value change find the list already gone and may open it
    // again.
    hide();
    setValue(index);
}

void Dropdown::onCreate() {
    // Loaded fields go straight into value_ without a check, so the index is limited here, with no
    // event.
    value_ = limited(value_);
    showChosenOption();
}

// The list hangs under the canvas root, not under this object, so it would stay on screen if it
// were not removed here.
void Dropdown::onDisable() {
    InteractiveWidget::onDisable();
    hide();
}

void Dropdown::onDestroy() { hide(); }

void Dropdown::reflect(Fields& f) {
    InteractiveWidget::reflect(f);
    f("options", options_);
    f("value", value_);
    f("label", label);
    f("itemHeight", itemHeight);
    f("listColor", listColor);
    f("itemTextColor", itemTextColor);
}

}  // namespace engine
