#pragma once
// Holds the mesh an object shows. The shared mesh may be used by many objects;
// the first call of mesh() gives this object its own copy, so rewriting it never
// changes another object.

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

// The mesh reference of one filter. Copying it (cloning an object) shares a
// shared mesh but duplicates a private copy, so the clone never sees later
// rewrites of the original's copy.
struct MeshSlot {
    MeshPtr mesh;
    bool ownsCopy = false;

    MeshSlot() = default;
    MeshSlot(const MeshSlot& other) { *this = other; }
    MeshSlot& operator=(const MeshSlot& other);
};

template <>
struct FieldTraits<MeshSlot> {
    static void read(MeshSlot& v, const Json& j, ReadContext& ctx) {
        MeshPtr m = v.mesh;
        FieldTraits<MeshPtr>::read(m, j, ctx);
        if (m != v.mesh) {
            v.mesh = std::move(m);
            v.ownsCopy = false;
        }
    }
    static Json write(const MeshSlot& v) { return FieldTraits<MeshPtr>::write(v.mesh); }
};

class MeshFilter : public Component {
    SANDBOX_COMPONENT(MeshFilter)
public:
    // The mesh as shared (this object's own copy once mesh() made one).
    const MeshPtr& sharedMesh() const { return slot_.mesh; }
    void setSharedMesh(MeshPtr mesh) {
        slot_.mesh = std::move(mesh);
        slot_.ownsCopy = false;
    }
    // This object's own copy (made on first request); nullptr without a mesh.
    Mesh* mesh();
    bool ownsCopy() const { return slot_.ownsCopy; }

    void reflect(Fields& f) override { f("mesh", slot_); }

private:
    MeshSlot slot_;
};

}  // namespace engine
