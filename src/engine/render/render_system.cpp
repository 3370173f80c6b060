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
template <class T>
void erase(std::vector<T*>& list, const void* item) {
    std::erase_if(list, [item](T* x) { return static_cast<const void*>(x) == item; });
}
}  // namespace

void RenderSystem::add(Renderer& r) { addOnce(renderers_, &r); }
void RenderSystem::remove(Renderer& r) { erase(renderers_, &r); }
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
    out.reserve(cameras_.size());
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->order < b->order; });
    return out;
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
