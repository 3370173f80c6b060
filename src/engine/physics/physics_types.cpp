/*
 * Adds each physics component type, and the PhysicsLayers asset, to the engine's shared type
 * registry with one call per type, so a new component type needs its own line here.
 */
#include "engine/physics/physics_types.h"

#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/terrain_collider.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

void registerPhysicsTypes() {
    auto& r = typeRegistry();
    r.addComponent<RigidBody>();
    r.addComponent<BoxCollider>();
    r.addComponent<SphereCollider>();
    r.addComponent<CapsuleCollider>();
    r.addComponent<MeshCollider>();
    r.addComponent<TerrainCollider>();
    r.addComponent<HingeJoint>();
    r.addComponent<ConfigurableJoint>();
    r.addComponent<WheelCollider>();
    // Registered through addAsset, not addComponent like the types above, because it is an asset.
    r.addAsset<PhysicsLayers>();
}

}  // namespace engine
