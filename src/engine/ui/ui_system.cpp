/*
 * Keeps a list of canvas pointers it does not own and flattens their trees into one draw order.
 * collectGraphics takes the sorted roots and walks each tree, passing the root canvas down, so
 * graphics under a nested canvas are still reported with the root. componentDestroyed removes a
 * dying canvas, which keeps the list free of dangling pointers.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void UiSystem::add(Canvas& c) {
    // A canvas listed twice would have its whole tree drawn twice.
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void UiSystem::remove(Canvas& c) { std::erase(canvases_, &c); }

void UiSystem::componentDestroyed(Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) remove(*canvas);
}

std::vector<Canvas*> UiSystem::rootCanvases() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases_) {
        if (c->isActiveAndEnabled() && c->isRoot()) roots.push_back(c);
    }
    // The stable sort keeps canvases of equal drawOrder in the order they were added.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->drawOrder < b->drawOrder; });
    return roots;
}

namespace {
void walk(const SceneObject& o, Canvas* canvas, std::vector<UiSystem::DrawnGraphic>& out) {
    if (!o.activeInHierarchy()) return;
    // A switched-off canvas inside another hides its part of the tree.
    if (const Canvas* nested = o.getComponent<Canvas>(); nested && nested != canvas && !nested->enabled()) return;
    // A disabled graphic is left out, but the walk still goes on to the children.
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) out.push_back({g, canvas});
    for (const Transform* child : o.transform().children()) walk(child->object(), canvas, out);
}
}  // namespace

void UiSystem::collectGraphics(std::vector<DrawnGraphic>& out) const {
    out.clear();
    for (Canvas* c : rootCanvases()) walk(c->object(), c, out);
}

}  // namespace engine
