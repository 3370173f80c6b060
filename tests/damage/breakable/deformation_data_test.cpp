// The deformation controller and hinged parts are read from data files by their
// type and field names; a clone of a set-up car dents its own meshes.

#include "breakable_fixture.h"
#include "damage/breakable/breakable_types.h"
#include "engine/core/scene_loader.h"
#include "engine/engine_types.h"

using namespace damage;

namespace {

// Builds a car from scene JSON and checks that its damage components got the values written there,
// then checks that a clone made after start has meshes of its own. Both tests register the engine
// types and the breakable types before parsing, because the data names its components by type
// string. The scene is then started, and only after that are the controller's lists of meshes and
// hinged parts read; the data names neither list, so the controller has to gather them itself. The
// tests share the text below, so changing a number in it means changing the matching expectation.
const char* kCar = R"({"objects": [
  {"id": 1, "name": "Car", "components": [
     {"type": "RigidBody", "fields": {"mass": 1000}},
     {"type": "VehicleDamageController", "fields": {
        "DamageFactor": 0.5, "MaxCollisionMagnitude": 40, "MaxImpulseMagnitude": 30, "MaxDeformRadiusInMaxMag": 4,
        "DeformMultiplier": 2, "MaxContactPoints": 3, "MinTimeBetweenCollisions": 0.2,
        "DamageDistanceCurve": [[0, 1, -2, -2], [1, 0, 0, 0]], "UseNoise": false, "NoiseSize": 6,
        "CalculateNormals": false, "EnableLogAndGizmo": true,
        "IgnoreDeformMeshes": [{"id": 3}], "IgnoreFindInChildsMeshesAndColliders": [{"id": 4}]}}],
   "children": [
     {"id": 2, "name": "Body", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [2, 1, 4]}}},
        {"type": "MeshCollider", "fields": {"convex": true}}]},
     {"id": 3, "name": "Mirror", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [0.2, 0.1, 0.1]}}}]},
     {"id": 4, "name": "Interior", "children": [
        {"id": 5, "name": "Seat", "components": [
           {"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [0.5, 0.5, 0.5]}}}]}]},
     {"id": 6, "name": "Bonnet", "position": [0, 0.6, 1], "components": [
        {"type": "BoxCollider", "fields": {"size": [1.6, 0.1, 1]}},
        {"type": "DetachableObject", "fields": {
           "Mass": 8, "Drag": 0.1, "AngularDrag": 0.2, "LooseForce": 12, "BreakForce": 300, "UseLoseHealth": false,
           "SetNewLayerAfterDetach": true, "LayerAfterDetach": 5,
           "DamageCheckPoints": [[-0.5, 0, 0], [0.5, 0, 0]],
           "Joints": [{"hingeAnchor": [0, 0, -0.5], "hingeAxis": [1, 0, 0], "useLimits": true, "minLimit": -10,
                       "maxLimit": 70, "bounciness": 0.2, "useSpring": true, "springTargetPosition": 5,
                       "springForce": 40, "springDamper": 3}]}}]}]}
]})";

class DeformationData : public breakable_testing::BreakableFixture {};

TEST_F(DeformationData, TheControllerAndHingedPartsAreReadFromDataFiles) {
    engine::registerEngineTypes();
    registerBreakableTypes();
    engine::ReadContext ctx("car.json");
    auto roots = engine::buildObjects(engine::Json::parse(kCar), scene(), ctx);
    // The reader counts problems instead of stopping, so without this check a misread field could
    // go unnoticed until a value below happens to differ.
    ASSERT_EQ(ctx.problems(), 0);
    ASSERT_EQ(roots.size(), 1u);
    start(roots);

    auto* c = roots[0]->getComponent<VehicleDamageController>();
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->DamageFactor, 0.5f);
    EXPECT_FLOAT_EQ(c->MaxCollisionMagnitude, 40);
    EXPECT_FLOAT_EQ(c->MaxImpulseMagnitude, 30);
    EXPECT_FLOAT_EQ(c->MaxDeformRadiusInMaxMag, 4);
    EXPECT_FLOAT_EQ(c->DeformMultiplier, 2);
    EXPECT_EQ(c->MaxContactPoints, 3);
    EXPECT_FLOAT_EQ(c->MinTimeBetweenCollisions, 0.2f);
    // The curve's two keys give time, value and the two tangents. Halfway, the cubic yields 0.5 *
    // 1 + 0.125 * (-2) = 0.25, whereas a straight line between the keys would give 0.5, so this
    // also proves that the tangents were read.
    EXPECT_NEAR(c->DamageDistanceCurve.evaluate(0.5f), 0.25f, 1e-5f);
    EXPECT_FALSE(c->UseNoise);
    EXPECT_EQ(c->NoiseSize, 6);
    EXPECT_FALSE(c->CalculateNormals);
    EXPECT_TRUE(c->EnableLogAndGizmo);
    std::vector<std::string> deformed;
    for (const auto& e : c->DamageableMeshes) deformed.push_back(e.Transform->name());
    EXPECT_EQ(deformed, (std::vector<std::string>{"Body"})) << "the mirror is ignored, the seat is below an ignored object";
    // Body is the one object in the data with a MeshCollider, and its entry must carry that
    // collider along with the mesh.
    EXPECT_TRUE(c->DamageableMeshes[0].MeshCollider);
    ASSERT_EQ(c->DetachableObjects.size(), 1u);

    DetachableObject* bonnet = c->DetachableObjects[0].get();
    EXPECT_FLOAT_EQ(bonnet->Mass, 8);
    EXPECT_FLOAT_EQ(bonnet->Drag, 0.1f);
    EXPECT_FLOAT_EQ(bonnet->AngularDrag, 0.2f);
    EXPECT_FLOAT_EQ(bonnet->LooseForce, 12);
    EXPECT_FLOAT_EQ(bonnet->BreakForce, 300);
    EXPECT_FALSE(bonnet->UseLoseHealth);
    EXPECT_TRUE(bonnet->SetNewLayerAfterDetach);
    EXPECT_EQ(bonnet->LayerAfterDetach, 5);
    EXPECT_EQ(bonnet->DamageCheckPoints, (std::vector<glm::vec3>{{-0.5f, 0, 0}, {0.5f, 0, 0}}));
    ASSERT_EQ(bonnet->Joints.size(), 1u);

    // Loose, the hinge takes every setting of the chosen joint.
    bonnet->SetDamageForce(12);
    // With UseLoseHealth off, a single force is compared with LooseForce. Exactly 12 against 12 is
    // enough, so the limit itself counts.
    ASSERT_TRUE(bonnet->IsLoose());
    EXPECT_FLOAT_EQ(bonnet->RB->drag(), 0.1f);
    EXPECT_FLOAT_EQ(bonnet->RB->angularDrag(), 0.2f);
    engine::HingeJoint* hinge = bonnet->Hinge();
    ASSERT_TRUE(hinge);
    EXPECT_EQ(hinge->axis(), glm::vec3(1, 0, 0));
    EXPECT_TRUE(hinge->useLimits());
    EXPECT_FLOAT_EQ(hinge->limits().min, -10);
    EXPECT_FLOAT_EQ(hinge->limits().max, 70);
    EXPECT_FLOAT_EQ(hinge->limits().bounciness, 0.2f);
    EXPECT_TRUE(hinge->useSpring());
    EXPECT_FLOAT_EQ(hinge->spring().spring, 40);
    EXPECT_FLOAT_EQ(hinge->spring().damper, 3);
    EXPECT_FLOAT_EQ(hinge->spring().targetPosition, 5);
    // The break force comes from the part's own BreakForce, not from the joint entry, and the
    // torque stays unlimited so that twisting alone cannot break the hinge.
    EXPECT_FLOAT_EQ(hinge->breakForce(), 300);
    EXPECT_EQ(hinge->breakTorque(), INFINITY);
}

TEST_F(DeformationData, ACloneOfASetUpCarDentsOnlyItsOwnMeshes) {
    engine::registerEngineTypes();
    registerBreakableTypes();
    engine::ReadContext ctx("car.json");
    auto roots = engine::buildObjects(engine::Json::parse(kCar), scene(), ctx);
    start(roots);
    auto* original = roots[0]->getComponent<VehicleDamageController>();
    // Cloned only after the original has started, so the copy begins from a component whose mesh
    // list is already filled.
    engine::SceneObject* copy = scene().clone(*roots[0], glm::vec3(20, 0, 0), glm::quat(1, 0, 0, 0));
    scene().runStarts();
    auto* cloned = copy->getComponent<VehicleDamageController>();
    ASSERT_EQ(cloned->DamageableMeshes.size(), 1u);
    EXPECT_NE(cloned->DamageableMeshes[0].Mesh, original->DamageableMeshes[0].Mesh);
    // The clone's collider has to point at the clone's own mesh; if it still shared the
    // original's, its collision shape would belong to the other car.
    EXPECT_EQ(cloned->DamageableMeshes[0].MeshCollider->sharedMesh(), cloned->DamageableMeshes[0].Mesh);
    // Held by value, since a reference would follow the mesh and make the last comparison
    // meaningless.
    const auto before = cloned->DamageableMeshes[0].Mesh->vertices;
    original->LocalCenterPoint = {0, 0, 0};
    // Hits the middle of the body's front face at 30, below the clamp of 40. Damage is 30 * 0.5 =
    // 15, so the radius is 4 * 15 / 40 = 1.5, and the front corners at about 1.12 are in reach
    // even if the box has no other vertices.
    original->SetDamage(DamageData{{0, 0, 2}, {0, 0, -30}, {0, 0, -1}, 1});
    // The comparison below reads the mesh itself, so the dent has to be finalised first.
    original->FinalizeDamage();
    EXPECT_NE(original->DamageableMeshes[0].Mesh->vertices, before);
    EXPECT_EQ(cloned->DamageableMeshes[0].Mesh->vertices, before);
}

}  // namespace
