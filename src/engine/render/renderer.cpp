/*
 * Handles a renderer's material slots, its visibility answer and its world box. Enabling puts it
 * on the RenderSystem's lists and disabling takes it off; in between, isVisible returns the stored
 * answer or works out a fresh one from the on-demand camera views.
 */
#include "engine/render/renderer.h"

#include "engine/core/scene.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/render_system.h"

namespace engine {

void Renderer::setSharedMaterial(MaterialPtr m) {
    if (slots_.list.empty()) slots_.list.push_back(std::move(m));
    else slots_.list.front() = std::move(m);
}

std::vector<MaterialPtr> Renderer::materials() {
    for (MaterialPtr& m : slots_.list) {
        // Empty slots stay empty and slots already copied are kept, so repeated calls return the
        // same instances.
        if (!m || m->instanceOwner_ == rendererId()) continue;
        auto copy = std::make_shared<Material>(*m);
        copy->instanceOwner_ = rendererId();
        m = std::move(copy);
    }
    return slots_.list;
}

MaterialPtr Renderer::material() {
    if (slots_.list.empty()) return nullptr;
    // Going through materials() gives this renderer its own copy in every filled slot, not just
    // the first.
    return materials().front();
}

bool Renderer::isVisible() const {
    // Work is needed only for the first question or after a pass that skipped this renderer.
    if (!watched_ || answerStale_) {
        auto* system = scene().findSystem<RenderSystem>();
        if (!watched_ && system) system->watch(const_cast<Renderer&>(*this));
        watched_ = true;
        answerStale_ = false;
        if (system && system->visibilityOnDemand() && system->evaluatedFrames() > 0)
            visible_ = seenByAny(system->onDemandViews(), *this);
    }
    return visible_;
}

void Renderer::watchVisibility() {
    if (watched_) return;
    watched_ = true;
    if (auto* system = scene().findSystem<RenderSystem>()) system->watch(*this);
}

Bounds Renderer::bounds() const {
    if (auto b = worldBounds()) return *b;
    return Bounds(transform().position(), glm::vec3(0.0f));
}

void Renderer::reflect(Fields& f) {
    f("materials", slots_);
    f("castShadows", castShadows);
    f("receiveShadows", receiveShadows);
}

void Renderer::onEnable() { scene().system<RenderSystem>().add(*this); }

void Renderer::onDisable() {
    // Off the lists, the renderer would otherwise keep its last answer.
    visible_ = false;
    if (auto* s = scene().findSystem<RenderSystem>()) s->remove(*this);
}

const Mesh* MeshRenderer::drawnMesh() const {
    const auto* filter = object().getComponent<MeshFilter>();
    return filter ? filter->sharedMesh().get() : nullptr;
}

void MeshRenderer::reflect(Fields& f) {
    Renderer::reflect(f);
    f("coarseCellSize", coarseCellSize);
}

std::optional<Bounds> MeshRenderer::worldBounds() const {
    const Mesh* mesh = drawnMesh();
    if (!mesh || mesh->vertices.empty()) return std::nullopt;
    return transformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

// Summing the absolute matrix columns, each scaled by its extent, gives the reach along every
// world axis. Extents (1, 2, 0) turned 90 degrees about z become (2, 1, 0).
Bounds transformBounds(const Bounds& local, const glm::mat4& m) {
    const glm::vec3 c = glm::vec3(m * glm::vec4(local.center, 1.0f));
    const glm::mat3 a(m);
    glm::vec3 e(0.0f);
    for (int col = 0; col < 3; ++col) e += glm::abs(a[col]) * local.extents[col];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

}  // namespace engine
