#pragma once
// Things the renderer draws. A Renderer holds a list of material slots (one
// per sub-mesh), per-renderer overrides and the "visible" answer that game
// logic asks for; MeshRenderer draws the mesh of the MeshFilter on its object.
//
// Materials: sharedMaterials() are the slots as assigned (assets shared with
// other renderers). materials() first replaces every slot that is not already
// this renderer's own instance by a copy owned by this renderer, then returns
// the slots; changing those copies never changes another renderer. Assigning a
// list with setMaterials() puts exactly those materials into the slots.
//
// Visible: inside the view of at least one enabled camera in the latest
// evaluated frame (false before the first one, and while the renderer is off).
// Headless runs evaluate only the renderers that are watched: a component that
// will ask calls watchVisibility() when it starts; one asked without that is
// watched from then on, its first answer taken from where it is now. A watched
// renderer that wants no answer at a frame (visibilityWanted) is skipped by
// that frame's pass and answered, when asked, from where it is then.

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"

namespace engine {

class Mesh;

class Renderer : public Component {
public:
    // Materials.
    const std::vector<MaterialPtr>& sharedMaterials() const { return slots_.list; }
    void setSharedMaterials(std::vector<MaterialPtr> list) { slots_.list = std::move(list); }
    MaterialPtr sharedMaterial() const { return slots_.list.empty() ? nullptr : slots_.list.front(); }
    void setSharedMaterial(MaterialPtr m);
    std::vector<MaterialPtr> materials();
    void setMaterials(std::vector<MaterialPtr> list) { slots_.list = std::move(list); }
    MaterialPtr material();  // the first slot's instance (nullptr without slots)
    void setMaterial(MaterialPtr m) { setSharedMaterial(std::move(m)); }

    // Overrides for this renderer only; an empty block removes them.
    void setPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void getPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

    bool castShadows = true;
    bool receiveShadows = true;

    bool isVisible() const;
    void watchVisibility();
    bool visibilityWatched() const { return watched_; }
    // Whether the answer may be asked before the next frame's pass (headless runs).
    virtual bool visibilityWanted() const { return true; }
    // World-space box around what is drawn; nullopt when there is nothing to draw.
    virtual std::optional<Bounds> worldBounds() const = 0;
    // World box, or an empty box at the object's position when nothing is drawn.
    Bounds bounds() const;
    // Used by the visibility pass only.
    void setVisible(bool v) {
        visible_ = v;
        answerStale_ = false;
    }
    void markAnswerStale() { answerStale_ = true; }
    std::uint64_t rendererId() const { return id_.value(); }

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    MaterialSlots slots_;
    MaterialPropertyBlock block_;
    mutable bool visible_ = false;
    mutable bool watched_ = false;
    mutable bool answerStale_ = false;  // skipped by the latest headless pass
    InstanceId id_;
};

class MeshRenderer : public Renderer {
    SANDBOX_COMPONENT(MeshRenderer)
public:
    // The mesh of the MeshFilter on this object (its own copy once made).
    const Mesh* drawnMesh() const;
    std::optional<Bounds> worldBounds() const override;
    void reflect(Fields& f) override;

    // Cell of the coarse version drawn beyond the quality level's coarse
    // distance, in the mesh's units (vertices closer than this may be drawn as
    // one); 0 = always the full mesh.
    float coarseCellSize = 0.0f;
};

// Box around `local` after transforming it by `m` (exact for affine matrices).
Bounds transformBounds(const Bounds& local, const glm::mat4& m);

}  // namespace engine
