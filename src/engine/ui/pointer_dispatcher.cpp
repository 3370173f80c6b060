/*
 * Turns raw pointer events into enter, exit, down, up, drag and click calls on scene objects. Each
 * event first updates the pointer's position, hit object and hover chain; a left press then fixes
 * the targets that later drags and the release use, even when the pointer has moved elsewhere.
 * Handlers are looked up from the hit object towards the root, and the nearest object with an
 * enabled one receives the call. State per pointer id is kept in pointers_ until that pointer
 * leaves.
 */
#include "engine/ui/pointer_dispatcher.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/widget_raycast.h"

namespace engine {

namespace {

// Handlers may add, remove or destroy components while we call them: take a
// snapshot first and skip whatever died on the way.
template <class H>
std::vector<std::pair<Handle<Component>, H*>> handlersOn(SceneObject& o) {
    std::vector<std::pair<Handle<Component>, H*>> out;
    for (const auto& c : o.components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) out.emplace_back(Handle<Component>(c.get()), h);
    return out;
}

template <class H, class F>
void send(SceneObject* o, F&& call) {
    if (!o) return;
    // Life and state are checked again before each call, since an earlier handler may have
    // destroyed or disabled this one; the raw pointer is valid only while the handle is alive.
    for (auto& [life, h] : handlersOn<H>(*o))
        if (life && life->isActiveAndEnabled()) call(*h);
}

template <class H>
SceneObject* nearestWith(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent())
        if (!handlersOn<H>(*o).empty()) return o;
    return nullptr;
}

}  // namespace

PointerEvent PointerDispatcher::eventFor(int id, const Pointer& p, PointerButton button, glm::vec2 delta) const {
    PointerEvent e;
    e.pointerId = id;
    e.button = button;
    e.position = p.position;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    e.hit = p.hit;
    return e;
}

void PointerDispatcher::process(PointerInput& input) {
    for (const RawPointerEvent& e : input.takeEvents()) handle(e);
}

void PointerDispatcher::handle(const RawPointerEvent& e) {
    Pointer& p = pointers_[e.pointerId];
    switch (e.kind) {
        case RawPointerEvent::Kind::Move: moveTo(e.pointerId, p, e.position, e.button); break;
        case RawPointerEvent::Kind::Press:
            // Moving first makes the press act on what lies under the pointer now, even if no move
            // event came before it.
            moveTo(e.pointerId, p, e.position, e.button);
            if (e.button == PointerButton::Left && !p.down) press(e.pointerId, p, e.button);
            break;
        case RawPointerEvent::Kind::Release:
            moveTo(e.pointerId, p, e.position, e.button);
            if (e.button == PointerButton::Left && p.down) release(e.pointerId, p, e.button, true);
            // A lifted finger is no longer over anything.
            if (e.pointerId >= 0) updateHover(e.pointerId, p, nullptr, e.button);
            break;
        case RawPointerEvent::Kind::Leave:
            // A pointer that leaves while held still gets its up call, so widgets do not stay
            // pressed, but no click. This must come before the entry is erased.
            if (p.down) release(e.pointerId, p, PointerButton::Left, false);
            updateHover(e.pointerId, p, nullptr, PointerButton::Left);
            pointers_.erase(e.pointerId);
            break;
    }
}

void PointerDispatcher::moveTo(int id, Pointer& p, const glm::vec2& position, PointerButton button) {
    // The first event of a pointer has no earlier position, so its delta is zero and not a jump
    // from the origin.
    const glm::vec2 delta = p.known ? position - p.position : glm::vec2(0.0f);
    p.position = position;
    p.known = true;
    const auto hits = raycastWidgets(*scene_, position);
    SceneObject* hit = hits.empty() ? nullptr : hits.front().object;
    p.hit = Handle<SceneObject>(hit);
    updateHover(id, p, hit, button);
    if (p.down && delta != glm::vec2(0.0f)) {
        const PointerEvent ev = eventFor(id, p, PointerButton::Left, delta);
        send<PointerDragHandler>(p.dragTarget.get(), [&](PointerDragHandler& h) { h.onPointerDrag(ev); });
    }
}

void PointerDispatcher::updateHover(int id, Pointer& p, SceneObject* hit, PointerButton button) {
    std::vector<Handle<SceneObject>> chain;
    for (SceneObject* o = hit; o; o = o->parent()) chain.emplace_back(o);
    auto contains = [](const std::vector<Handle<SceneObject>>& list, const Handle<SceneObject>& h) {
        return std::find(list.begin(), list.end(), h) != list.end();
    };
    const PointerEvent ev = eventFor(id, p, button, glm::vec2(0.0f));
    const auto old = std::move(p.hoverChain);
    // Stored before any handler runs, so hovered() already answers with the new state inside one.
    // Only the difference between the chains is notified: moving between two children of a panel
    // exits one and enters the other, while the panel hears nothing.
    p.hoverChain = chain;
    for (const auto& h : old)  // deepest first
        if (h && !contains(chain, h)) send<PointerExitHandler>(h.get(), [&](PointerExitHandler& x) { x.onPointerExit(ev); });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)  // outermost first
        if (*it && !contains(old, *it)) send<PointerEnterHandler>(it->get(), [&](PointerEnterHandler& x) { x.onPointerEnter(ev); });
}

void PointerDispatcher::press(int id, Pointer& p, PointerButton button) {
    p.down = true;
    p.pressPosition = p.position;
    SceneObject* hit = p.hit.get();
    SceneObject* down = nearestWith<PointerDownHandler>(hit);
    p.clickTarget = Handle<SceneObject>(nearestWith<PointerClickHandler>(hit));
    p.dragTarget = Handle<SceneObject>(nearestWith<PointerDragHandler>(hit));
    p.downTarget = Handle<SceneObject>(down);
    // The press belongs to the down handler, else to whatever would take the click.
    SceneObject* owner = down ? down : p.clickTarget.get();
    // The search starts at the owner and not at the hit object, so an up handler on a child below
    // the owner does not take the release away from it.
    p.upTarget = Handle<SceneObject>(owner ? nearestWith<PointerUpHandler>(owner) : nearestWith<PointerUpHandler>(hit));
    const PointerEvent ev = eventFor(id, p, button, glm::vec2(0.0f));
    // Sent last, when all targets are stored, so that a handler calling pressed() gets the right
    // object.
    send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.onPointerDown(ev); });
}

void PointerDispatcher::release(int id, Pointer& p, PointerButton button, bool allowClick) {
    p.down = false;
    const PointerEvent ev = eventFor(id, p, button, glm::vec2(0.0f));
    send<PointerUpHandler>(p.upTarget.get(), [&](PointerUpHandler& h) { h.onPointerUp(ev); });
    // A click needs the release to resolve to the same click handler as the press, so dragging off
    // a button cancels it. The up call runs before this test, so a target it destroyed is not
    // clicked.
    if (allowClick && p.clickTarget && nearestWith<PointerClickHandler>(p.hit.get()) == p.clickTarget.get())
        send<PointerClickHandler>(p.clickTarget.get(), [&](PointerClickHandler& h) { h.onPointerClick(ev); });
    p.downTarget.reset();
    p.upTarget.reset();
    p.clickTarget.reset();
    p.dragTarget.reset();
}

SceneObject* PointerDispatcher::hovered(int id) const {
    auto it = pointers_.find(id);
    // The front of the chain is the deepest object, the one that was hit.
    return it == pointers_.end() || it->second.hoverChain.empty() ? nullptr : it->second.hoverChain.front().get();
}

SceneObject* PointerDispatcher::pressed(int id) const {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.down) return nullptr;
    // Falls back to the click target when no down handler took the press or its object has died.
    return it->second.downTarget ? it->second.downTarget.get() : it->second.clickTarget.get();
}

void installWidgetInput(Runtime& runtime) {
    Runtime* rt = &runtime;
    // The scene is looked up on each run of the hook, so the dispatcher used is that of the
    // runtime's current scene.
    runtime.addHook(Runtime::Hook::Input, [rt] { rt->scene().system<PointerDispatcher>().process(pointerInput()); });
}

}  // namespace engine
