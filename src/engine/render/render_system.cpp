/*
 * Keeps a scene's live render components in lists of non-owning pointers, in the order they were
 * added. Renderers enter and leave through their own enable and disable callbacks, and
 * componentDestroyed drops a component that is still listed when it is freed. The watched list
 * stays a subset of the renderer list, because joining it requires being live and leaving the one
 * means leaving both.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/light.h"
#include "engine/render/render_environment.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
template <class T>
void addOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
// Removing an item that is not listed does nothing, so onDisable and componentDestroyed may both
// remove the same component.
template <class T>
void erase(std::vector<T*>& list, const void* item) {
    std::erase_if(list, [item](T* x) { return static_cast<const void*>(x) == item; });
}
}  // namespace

void RenderSystem::add(Renderer& r) {
    addOnce(renderers_, &r);
    // A renderer keeps its watched flag while disabled, so enabling it again has to put it back on
    // this list.
    if (r.visibilityWatched()) addOnce(watched_, &r);
}
void RenderSystem::remove(Renderer& r) {
    erase(renderers_, &r);
    erase(watched_, &r);
}
void RenderSystem::watch(Renderer& r) {
    // A renderer that is not live is skipped here; add() picks it up from its watched flag once it
    // is enabled.
    if (std::find(renderers_.begin(), renderers_.end(), &r) != renderers_.end()) addOnce(watched_, &r);
}
void RenderSystem::add(Camera& c) { addOnce(cameras_, &c); }
void RenderSystem::remove(Camera& c) { erase(cameras_, &c); }
void RenderSystem::add(Light& l) { addOnce(lights_, &l); }
void RenderSystem::remove(Light& l) { erase(lights_, &l); }
void RenderSystem::add(RenderEnvironment& e) { addOnce(environments_, &e); }
void RenderSystem::remove(RenderEnvironment& e) { erase(environments_, &e); }
void RenderSystem::add(ContactShadow& s) { addOnce(contactShadows_, &s); }
void RenderSystem::remove(ContactShadow& s) { erase(contactShadows_, &s); }

std::vector<Camera*> RenderSystem::camerasInDrawOrder() const {
    std::vector<Camera*> out;
    camerasInDrawOrder(out);
    return out;
}

// For example, cameras A, B and C with orders 1, 0 and 1 come out as B, A, C.
void RenderSystem::camerasInDrawOrder(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Insertion keeps ties in enable order, as a stable sort would, without the
    // stable sort's buffer (there are only a few cameras).
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->order < out[j - 1]->order; --j) std::swap(out[j], out[j - 1]);
}

void RenderSystem::componentDestroyed(Component& c) {
    // Normally gone already through onDisable; this covers components that were
    // never disabled before being freed.
    if (auto* r = dynamic_cast<Renderer*>(&c)) remove(*r);
    else if (auto* cam = dynamic_cast<Camera*>(&c)) remove(*cam);
    else if (auto* l = dynamic_cast<Light*>(&c)) remove(*l);
    else if (auto* e = dynamic_cast<RenderEnvironment*>(&c)) remove(*e);
    else if (auto* s = dynamic_cast<ContactShadow*>(&c)) remove(*s);
}

}  // namespace engine
