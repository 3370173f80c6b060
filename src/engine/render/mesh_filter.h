#pragma once
// Holds the mesh an object shows. The shared mesh may be used by many objects;
// the first call of mesh() gives this object its own copy, so rewriting it never
// changes another object.

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter : public Component {
    SANDBOX_COMPONENT(MeshFilter)
public:
    const MeshPtr& sharedMesh() const { return sharedMesh_; }
    void setSharedMesh(MeshPtr mesh) {
        sharedMesh_ = std::move(mesh);
        ownsCopy_ = false;
    }
    // This object's own copy (made on first request); nullptr without a mesh.
    Mesh* mesh();
    bool ownsCopy() const { return ownsCopy_; }

    void reflect(Fields& f) override { f("mesh", sharedMesh_); }

private:
    MeshPtr sharedMesh_;
    bool ownsCopy_ = false;
};

}  // namespace engine
