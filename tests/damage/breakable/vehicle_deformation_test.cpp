// One contact at a time: the hit weight, the radius, the cube test, what moves
// and what gets damaged, and the set-up that decides which meshes deform.

#include <cmath>

#include "breakable_fixture.h"
#include "engine/core/perlin_noise.h"
#include "engine/math/math.h"

using namespace damage;
using breakable_testing::gridMesh;

namespace {

// A car whose front is a grid in the plane z = 2 (x in [-1, 1], y in [0, 1], 0.25 m
// apart) with its centre placed at (0, 0.5, 0): contacts on the front at
// (0, 0.5, 2) pointing -z aim straight at the centre.
class Contact : public breakable_testing::BreakableFixture {
protected:
    // Builds the car but does not start it. Tests first tune the controller and add parts or
    // colliders, then call begin, because start-up is when the controller collects its meshes.
    void SetUp() override {
        BreakableFixture::SetUp();
        makeCar();
    }
    // A fresh car (tables build one per case in the same scene).
    void makeCar() {
        raised = 0;
        car = stagedCar("Car");
        front = meshChild(car, "Front", gridMesh(-1, 1, 0, 1, 2, 0.25f));
        controller = car->getComponent<VehicleDamageController>();
        // With a constant falloff and no noise every vertex in reach moves by the same amount, so
        // expected depths can be worked out by hand.
        controller->DamageDistanceCurve = engine::AnimationCurve::constant(1);
        controller->UseNoise = false;
    }
    void begin() {
        start({car});
        // Start-up would put the centre at the mean vertex, which for this grid is (0, 0.5, 2),
        // the contact point itself, and leave no direction from contact to centre. The override
        // therefore has to follow start.
        controller->LocalCenterPoint = {0, 0.5f, 0};
        hits = controller->OnDamageAction.subscribe([this](const DamageData&) { ++raised; });
    }
    DamageData headOn(float speed, const glm::vec3& point = {0, 0.5f, 2}) const {
        return DamageData{point, {0, 0, -speed}, {0, 0, -1}, 1};
    }
    // The front's working vertex at grid position (x, y).
    glm::vec3 vertexAt(float x, float y) const {
        // Neighbours are 0.25 m apart, so the 0.2 m tolerance finds the right vertex as long as
        // dents shift it sideways by less than 0.05 m. The 45 degree case below moves it about
        // 0.03 m.
        for (const auto& v : controller->DamageableMeshes[0].Verts)
            if (std::fabs(v.x - x) < 0.2f && std::fabs(v.y - y) < 0.2f) return v;
        ADD_FAILURE() << "no vertex near " << x << ", " << y;
        return {};
    }
    // Adds a damageable part without a mesh at a given place. It is staged under the car, so it
    // has to be added before begin for the car to start with it.
    DamageableObject* partAt(const glm::vec3& position, float health = 100) {
        engine::SceneObject* o = scene().createStaged("Part", car);
        o->transform().setPosition(position);
        auto* p = o->addComponent<DamageableObject>();
        p->Health = health;
        return p;
    }

    engine::SceneObject* car = nullptr;
    engine::SceneObject* front = nullptr;
    VehicleDamageController* controller = nullptr;
    engine::Subscription hits;
    int raised = 0;
};

TEST_F(Contact, HitWeightDecidesWhetherAndHowFarTheVerticesMove) {
    struct Case {
        const char* what;
        glm::vec3 force, normal;
        float w;  // expected weight; 0 = below the threshold, nothing happens
    };
    // Cosine and sine pairs for unit normals tilted so that their cosine with the force is exactly
    // 0.03 or 0.04, just either side of the threshold.
    const float c1 = 0.03f, s1 = std::sqrt(1 - c1 * c1), c2 = 0.04f, s2 = std::sqrt(1 - c2 * c2);
    // The weights follow cos(force, normal) x (cos(force, direction to centre) + 1) x 0.3. Head-on
    // that is 1 x 2 x 0.3 = 0.6; at 45 degrees 0.707 x 1.707 x 0.3 is about 0.36; a force away
    // from the centre makes the bracket 0. With the tilted normals it is 0.03 x 2 x 0.3 = 0.018
    // and 0.04 x 2 x 0.3 = 0.024.
    const Case cases[] = {
        {"head-on at the centre", {0, 0, -40}, {0, 0, -1}, 0.6f},
        {"45 degrees off the normal and the centre", glm::vec3(1, 0, -1) * (40 / std::sqrt(2.0f)), {0, 0, -1},
         std::sqrt(0.5f) * (std::sqrt(0.5f) + 1) * 0.3f},
        {"perpendicular to the normal", {40, 0, 0}, {0, 0, -1}, 0},
        {"along the normal but away from the centre", {0, 0, 40}, {0, 0, 1}, 0},
        {"weight 0.018 is below 0.02", {0, 0, -40}, {s1, 0, -c1}, 0},
        {"weight 0.024 is above 0.02", {0, 0, -40}, {s2, 0, -c2}, 0.6f * c2},
        {"no force at all", {0, 0, 0}, {0, 0, -1}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Dents add up, so each case needs an undamaged car.
        makeCar();
        begin();
        const glm::vec3 before = vertexAt(0, 0.5f);
        controller->SetDamage(DamageData{{0, 0.5f, 2}, k.force, glm::normalize(k.normal), 1});
        const glm::vec3 moved = vertexAt(0, 0.5f) - before;
        // |F| x DamageFactor x w x 0.01 x DeformMultiplier x curve(0) x noise 1
        EXPECT_NEAR(glm::length(moved), 40 * k.w * 0.01f * 0.3f, 1e-5f);
        EXPECT_EQ(raised, k.w > 0 ? 1 : 0);
        EXPECT_EQ(controller->DamageableMeshes[0].Damaged, k.w > 0);
        // The vertex has to move along the force, not along the normal. The guard also keeps the
        // case without force out, whose normalised direction would be NaN.
        if (k.w > 0) {
            EXPECT_GT(glm::dot(moved, glm::normalize(k.force)), 0.99f * glm::length(moved));
        }
    }
}

TEST_F(Contact, FiftyMetresPerSecondIsTheFullRadiusAndEightyHitsNoHarder) {
    controller->MaxDeformRadiusInMaxMag = 0.5f;  // 0.5 m at 50 m/s
    begin();
    controller->SetDamage(headOn(50));
    const auto after50 = controller->DamageableMeshes[0].Verts;
    // 50 x 0.006 x 0.3 at the contact, and a vertex 0.25 m away is in reach, one 0.5 m away is not.
    EXPECT_NEAR(vertexAt(0, 0.5f).z, 2 - 50 * 0.006f * 0.3f, 1e-5f);
    EXPECT_LT(vertexAt(0.25f, 0.5f).z, 2.0f);
    EXPECT_FLOAT_EQ(vertexAt(0.5f, 0.5f).z, 2.0f);

    makeCar();
    // The radius belongs to the controller, and the new car has a new one, so it must be set again
    // before the two dents can be compared.
    controller->MaxDeformRadiusInMaxMag = 0.5f;
    begin();
    controller->SetDamage(headOn(80));
    // Comparing every vertex covers both effects of the speed limit: the depth of the dent and how
    // far it reaches.
    EXPECT_EQ(controller->DamageableMeshes[0].Verts, after50);
}

TEST_F(Contact, NothingAtExactlyTheRadius) {
    // 25 m/s with 1 m at 50 m/s: radius 0.5 m exactly.
    controller->MaxDeformRadiusInMaxMag = 1;
    struct Case {
        glm::vec3 at;
        bool inReach;
    };
    // The points are 0.5 m above, 0.5 m beside, and 0.25 m above and beside the contact. Each
    // coincides with a grid vertex, so one table checks vertices and parts against the same limit.
    const Case cases[] = {{{0, 1.0f, 2}, false}, {{0.5f, 0.5f, 2}, false}, {{0, 0.75f, 2}, true}, {{0.25f, 0.5f, 2}, true}};
    std::vector<DamageableObject*> parts;
    for (const Case& k : cases) parts.push_back(partAt(k.at));
    begin();
    controller->SetDamage(headOn(25));
    // Vertices move during SetDamage, but parts lose health when the damage is finalised, so this
    // call is needed before Health is read.
    controller->FinalizeDamage();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 v = vertexAt(cases[i].at.x, cases[i].at.y);
        EXPECT_EQ(v.z < 2.0f, cases[i].inReach);
        // damage 25 x curve 1 x w 0.6
        EXPECT_FLOAT_EQ(parts[i]->Health, cases[i].inReach ? 100 - 15.0f : 100.0f);
    }
}

TEST_F(Contact, MeshesOutsideTheContactCubeKeepEveryVertex) {
    // Radius 1 m: the cube around the contact has half-edge 0.5 m. A small quad
    // whose bounds start 0.6 m to the side has vertices closer than 1 m, yet the
    // cube test leaves it alone; one starting 0.4 m to the side is dented.
    controller->MaxDeformRadiusInMaxMag = 2;
    struct Case {
        float from;
        bool dented;
    };
    const Case cases[] = {{0.625f, false}, {0.375f, true}};
    std::vector<engine::SceneObject*> quads;
    for (const Case& k : cases) quads.push_back(meshChild(car, "Quad", gridMesh(k.from, k.from + 0.125f, 0.5f, 0.625f, 2, 0.125f)));
    begin();
    controller->SetDamage(headOn(25));
    for (std::size_t i = 0; i < quads.size(); ++i) {
        // Entry 0 is the front, which was added to the car first, so the quads start at 1. The
        // assert below checks that order before the result is trusted.
        const DamageMeshData& e = controller->DamageableMeshes[i + 1];
        ASSERT_EQ(e.Transform.get(), quads[i]);
        EXPECT_EQ(e.Damaged, cases[i].dented) << cases[i].from;
    }
    // The front is the control: its bounds contain the contact, so the hit itself was strong
    // enough.
    EXPECT_TRUE(controller->DamageableMeshes[0].Damaged);
}

TEST_F(Contact, EachPartTakesItsLargestDamageOnceWhenTheCollisionEnds) {
    DamageableObject* part = partAt({0, 0.5f, 2});
    begin();
    std::vector<float> changes;
    auto sub = part->OnChangeHealthAction.subscribe([&](float d) { changes.push_back(d); });
    // damage = |F| x 0.6 (head-on, curve 1, mass factor 1)
    for (float recorded : {5.0f, 12.0f, 7.0f}) controller->SetDamage(headOn(recorded / 0.6f));
    EXPECT_TRUE(changes.empty()) << "nothing is applied before the write-back";
    controller->FinalizeDamage();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0], -12.0f, 1e-4f);
    // A second write-back finds nothing pending, so the same hit cannot be charged twice.
    controller->FinalizeDamage();
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(Contact, MovablePartsShiftInTheirOwnAxesAndDeadOnesStay) {
    engine::SceneObject* o = scene().createStaged("Wheel", car);
    o->transform().setLocalPosition({0, 0.5f, 1.5f});
    // The quarter turn makes the wheel's own axes differ from the car's, so a shift left in the
    // car's axes would show up in z instead of x.
    o->transform().setLocalRotation(engine::angleAxis(90, {0, 1, 0}));
    auto* wheel = o->addComponent<MoveableDO>();
    engine::SceneObject* o2 = scene().createStaged("DeadWheel", car);
    o2->transform().setLocalPosition({0, 0.5f, 1.5f});
    auto* dead = o2->addComponent<MoveableDO>();
    // A part that is already dead at the start is not moved by later hits, although it stands in
    // the same place as the live wheel.
    dead->Health = 0;
    begin();
    controller->SetDamage(headOn(50));
    // (0, 0, -50) in the wheel's axes (turned 90 degrees right) is (50, 0, 0),
    // times k = 0.006 and DeformMultiplier 0.3, added to the local position as is.
    const glm::vec3 shift = wheel->transform().localPosition() - glm::vec3(0, 0.5f, 1.5f);
    EXPECT_NEAR(shift.x, 50 * 0.006f * 0.3f, 1e-5f);
    EXPECT_NEAR(shift.y, 0, 1e-5f);
    EXPECT_NEAR(shift.z, 0, 1e-5f);
    EXPECT_EQ(dead->transform().localPosition(), glm::vec3(0, 0.5f, 1.5f));
}

TEST_F(Contact, MassFactorAndDamageFactorScaleTheDamageAndTheRadius) {
    struct Case {
        float massFactor, damageFactor, expectedDamage;
        bool farPartHit;  // 1 m away: in reach only with a radius above 1 m
    };
    // |F| 40, w 0.6: damage = 40 x df x mf, radius = 3 x damage / 50.
    const Case cases[] = {{1, 1, 24, true}, {0.2f, 1, 4.8f, false}, {1, 0.25f, 6, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.massFactor);
        makeCar();
        // The two factors enter by different ways: the damage factor is a setting of the
        // controller, the mass factor travels with each hit.
        controller->DamageFactor = k.damageFactor;
        DamageableObject* near = partAt({0, 0.5f, 2});
        DamageableObject* far = partAt({0, 0.5f, 1});
        begin();
        DamageData d = headOn(40);
        d.MassFactor = k.massFactor;
        controller->SetDamage(d);
        controller->FinalizeDamage();
        EXPECT_NEAR(100 - near->Health, k.expectedDamage, 1e-4f);
        EXPECT_EQ(far->Health < 100, k.farPartHit);
    }
}

TEST_F(Contact, NoiseModulatesTheDentBetweenHalfAndOneAndAHalf) {
    controller->UseNoise = true;
    begin();
    controller->SetDamage(headOn(50));
    float lo = 1e9f, hi = 0;
    // The loop takes in the whole grid, because the farthest corner is about 1.12 m away and the
    // radius here is 3 m. A vertex that stayed put would fail the lower bound.
    for (const auto& v : controller->DamageableMeshes[0].Verts) {
        const float depth = 2 - v.z;
        lo = std::min(lo, depth);
        hi = std::max(hi, depth);
    }
    // The depth without noise is 0.09 m, so the dents must lie between 0.045 and 0.135 m.
    const float plain = 50 * 0.006f * 0.3f;
    EXPECT_GE(lo, 0.5f * plain - 1e-6f);
    EXPECT_LE(hi, 1.5f * plain + 1e-6f);
    EXPECT_GT(hi - lo, 0.05f * plain) << "the noise varies over the dent";
}

// The noise is sampled where a vertex stands before each move: a second hit that
// reaches vertices the first one moved sideways samples them at their new place.
TEST_F(Contact, NoiseIsSampledWhereEachVertexStandsBeforeTheMove) {
    controller->UseNoise = true;
    begin();
    const std::vector<glm::vec3> before = controller->DamageableMeshes[0].Verts;
    // Slanted, so the vertices move across the face as well as into it.
    const DamageData slanted{{0, 0.5f, 2}, {20, 0, -40}, {0, 0, -1}, 1};
    controller->SetDamage(slanted);
    const std::vector<glm::vec3> once = controller->DamageableMeshes[0].Verts;
    controller->SetDamage(slanted);
    const std::vector<glm::vec3> twice = controller->DamageableMeshes[0].Verts;
    const float scale = static_cast<float>(controller->NoiseSize);
    auto noise = [scale](const glm::vec3& v) { return engine::perlinNoise(scale * v.x, scale * v.y) + 0.5f; };
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Vertices out of reach have no push to recover, so they say nothing about the noise.
        if (once[i] == before[i]) continue;
        ++moved;
        // The same push both times (constant falloff), each scaled by the noise at the old place.
        const glm::vec3 push = (once[i] - before[i]) / noise(before[i]);
        const glm::vec3 expected = once[i] + push * noise(once[i]);
        EXPECT_LT(glm::length(twice[i] - expected), 1e-6f) << "vertex " << i;
    }
    // Without this count the loop could skip every vertex and still pass.
    EXPECT_GT(moved, 4);
}

TEST_F(Contact, AChangedFalloffCurveTakesEffectAtTheNextHit) {
    begin();
    controller->SetDamage(headOn(30));
    const auto dented = controller->DamageableMeshes[0].Verts;
    // About 0.054 m: 30 x 0.006 x 0.3.
    const float depth = 2.0f - vertexAt(0, 0.5f).z;
    ASSERT_GT(depth, 0.01f);
    // The curve is swapped after a hit has already used the old one, so values sampled once and
    // kept would show up here as another dent.
    controller->DamageDistanceCurve = engine::AnimationCurve::constant(0);
    controller->SetDamage(headOn(30));
    EXPECT_EQ(controller->DamageableMeshes[0].Verts, dented);
    controller->DamageDistanceCurve = engine::AnimationCurve::constant(2);
    controller->SetDamage(headOn(30));
    // The zero curve added nothing and the doubled curve adds twice the first depth, which makes
    // three times in total: about 0.162 m.
    EXPECT_NEAR(2.0f - vertexAt(0, 0.5f).z, 3.0f * depth, 1e-5f);
}

// ---- set-up ----

TEST_F(Contact, EveryCarDentsItsOwnCopyOfASharedMesh) {
    // Taken before start-up, while the filter still holds the mesh that the twin is about to
    // share.
    engine::MeshPtr shared = controller->object().getComponentInChildren<engine::MeshFilter>()->sharedMesh();
    engine::SceneObject* twin = stagedCar("Twin");
    engine::SceneObject* twinFront = meshChild(twin, "Front", shared);
    auto* twinCollider = twinFront->addComponent<engine::MeshCollider>();
    twinCollider->setConvex(true);
    // A copy of the vertex values, not a reference to the mesh, so that a change to the shared
    // mesh can be noticed later.
    const auto original = shared->vertices;
    // Both cars have to start together here, so begin is not used and its settings are made by
    // hand below.
    start({car, twin});
    controller->LocalCenterPoint = {0, 0.5f, 0};
    controller->DamageDistanceCurve = engine::AnimationCurve::constant(1);
    controller->SetDamage(headOn(50));
    controller->FinalizeDamage();

    const DamageMeshData& mine = controller->DamageableMeshes[0];
    EXPECT_NE(mine.Mesh, shared);
    EXPECT_EQ(front->getComponent<engine::MeshFilter>()->sharedMesh(), mine.Mesh) << "the filter shows the car's own copy";
    EXPECT_EQ(mine.Mesh->vertices, mine.Verts);
    EXPECT_NE(mine.Mesh->vertices, original);
    EXPECT_EQ(shared->vertices, original);
    auto* twinController = twin->getComponent<VehicleDamageController>();
    ASSERT_EQ(twinController->DamageableMeshes.size(), 1u);
    // The twin has its own copy as well, so the dent in the first car must not show there.
    EXPECT_EQ(twinController->DamageableMeshes[0].Mesh->vertices, original);
    EXPECT_EQ(twinCollider->sharedMesh(), twinController->DamageableMeshes[0].Mesh) << "the collider follows the copy";
    EXPECT_EQ(twinController->DamageableMeshes[0].MeshCollider.get(), twinCollider);
}

TEST_F(Contact, WriteBackRefreshesNormalsBoundsAndTheCollider) {
    // Added before begin so that start-up pairs it with the front's mesh.
    auto* collider = front->addComponent<engine::MeshCollider>();
    // A constant falloff would push the vertices in reach in parallel and leave that area flat
    // with its old normals. The slope from 1 to 0 tilts the surface, so recomputed normals must
    // differ.
    controller->DamageDistanceCurve = engine::AnimationCurve::linear(0, 1, 1, 0);  // a rounded dent
    controller->MaxDeformRadiusInMaxMag = 1;
    begin();
    const engine::MeshPtr mesh = controller->DamageableMeshes[0].Mesh;
    const auto version = mesh->version();
    const auto normals = mesh->normals;
    controller->SetDamage(headOn(50));
    EXPECT_EQ(mesh->version(), version) << "vertices are only written back by FinalizeDamage";
    controller->FinalizeDamage();
    EXPECT_GT(mesh->version(), version);
    EXPECT_LT(mesh->bounds().min().z, 2.0f);
    EXPECT_NE(mesh->normals, normals);
    EXPECT_EQ(collider->sharedMesh(), mesh);
    // The write-back clears the flag, so an untouched mesh is not written again next time.
    EXPECT_FALSE(controller->DamageableMeshes[0].Damaged);

    // Without CalculateNormals the normals stay as they were.
    controller->CalculateNormals = false;
    advance(1);
    const auto normals2 = mesh->normals;
    // The second hit lands elsewhere on the front, so the shape changes again and unchanged
    // normals can only come from the switch.
    controller->SetDamage(headOn(50, {0.5f, 0.5f, 2}));
    controller->FinalizeDamage();
    EXPECT_EQ(mesh->normals, normals2);
}

TEST_F(Contact, IgnoreListsAndUnreadableMeshesAreLeftOut) {
    engine::SceneObject* ignoredFilter = meshChild(car, "IgnoredFilter", gridMesh(0, 1, 0, 1, 0, 0.5f));
    engine::SceneObject* unreadable = meshChild(car, "Unreadable", gridMesh(0, 1, 0, 1, 0, 0.5f));
    unreadable->getComponent<engine::MeshFilter>()->sharedMesh()->readable = false;
    // The group is on the list that stops the search in its children: its own mesh still deforms,
    // but the one below it is left out.
    engine::SceneObject* group = meshChild(car, "Group", gridMesh(0, 1, 0, 1, 0, 0.5f));
    engine::SceneObject* below = meshChild(group, "Below", gridMesh(0, 1, 0, 1, 0, 0.5f));
    // A collider without a filter gets an entry of its own, with a copy of the collider's mesh to
    // deform.
    engine::SceneObject* colliderOnly = scene().createStaged("ColliderOnly", car);
    auto* ownCollider = colliderOnly->addComponent<engine::MeshCollider>();
    const engine::MeshPtr colliderMesh = gridMesh(0, 1, 0, 1, 0, 0.5f);
    ownCollider->setSharedMesh(colliderMesh);
    engine::SceneObject* ignoredColliderObject = scene().createStaged("IgnoredCollider", car);
    auto* ignoredCollider = ignoredColliderObject->addComponent<engine::MeshCollider>();
    ignoredCollider->setSharedMesh(gridMesh(0, 1, 0, 1, 0, 0.5f));
    // A filter whose collider is ignored deforms without it.
    auto* frontCollider = front->addComponent<engine::MeshCollider>();
    controller->IgnoreDeformMeshes.emplace_back(ignoredFilter->getComponent<engine::MeshFilter>());
    controller->IgnoreDeformColliders.emplace_back(ignoredCollider);
    controller->IgnoreDeformColliders.emplace_back(frontCollider);
    controller->IgnoreFindInChildsMeshesAndColliders.emplace_back(group);
    begin();

    std::vector<std::string> names;
    for (const auto& e : controller->DamageableMeshes) names.push_back(e.Transform->name());
    // Meshes found through filters come first, and the entry that has only a collider follows
    // them.
    EXPECT_EQ(names, (std::vector<std::string>{"Front", "Group", "ColliderOnly"}));
    EXPECT_FALSE(controller->DamageableMeshes[0].MeshCollider);
    // The collider never had a mesh; a collider in use would have been handed the car's copy at
    // start-up.
    EXPECT_EQ(frontCollider->sharedMesh(), nullptr) << "an ignored collider keeps its mesh";
    const DamageMeshData& own = controller->DamageableMeshes[2];
    EXPECT_EQ(own.MeshCollider.get(), ownCollider);
    EXPECT_NE(own.Mesh, colliderMesh);
    EXPECT_EQ(ownCollider->sharedMesh(), colliderMesh) << "kept until the first write-back";
    EXPECT_EQ(own.Verts, colliderMesh->vertices);

    // The remaining mesh lies at z = 0, so the centre is moved to z = 1 in front of it. The hit
    // along +z then aims straight at the centre and gets full weight.
    controller->LocalCenterPoint = {0.5f, 0.5f, 1};
    controller->SetDamage(DamageData{{0.5f, 0.5f, 0}, {0, 0, 40}, {0, 0, 1}, 1});
    controller->FinalizeDamage();
    EXPECT_EQ(ownCollider->sharedMesh(), own.Mesh) << "the collider now has the car's copy";
    EXPECT_NE(own.Mesh->vertices, colliderMesh->vertices);
    // The mesh below the ignored group was not saved beforehand, so it is compared with a freshly
    // made grid of the same shape.
    EXPECT_EQ(below->getComponent<engine::MeshFilter>()->sharedMesh()->vertices, gridMesh(0, 1, 0, 1, 0, 0.5f)->vertices);
}

TEST_F(Contact, CentreIsTheMeanVertexShiftedByEachMeshsLocalPosition) {
    // The front grid has its mean at (0, 0.5, 2); a second mesh of four vertices
    // with mean (0, 0, 0) sits at local (0, 0, -2): together (0, 0.5 * 45 / 49, 2 * 41 / 49).
    meshChild(car, "Back", gridMesh(-1, 1, -1, 1, 0, 2), {0, 0, -2});
    // The car is moved to tell the two centres apart: LocalCenterPoint stays relative to the car
    // while CenterPoint follows it through the world.
    car->transform().setPosition({10, 0, 0});
    // Calls start directly, since begin would overwrite the centre that is being tested.
    start({car});
    // The front has 9 x 5 vertices and the back 2 x 2. Every vertex counts the same, so the finer
    // mesh pulls the centre towards itself: y is about 0.459 and z about 1.673.
    const float n = 45 + 4;
    EXPECT_NEAR(controller->LocalCenterPoint.y, 0.5f * 45 / n, 1e-5f);
    EXPECT_NEAR(controller->LocalCenterPoint.z, (2 * 45 - 2 * 4) / n, 1e-5f);
    EXPECT_NEAR(controller->CenterPoint().x, 10, 1e-5f);
}

TEST_F(Contact, WithoutAnyDeformableVertexTheCentreIsTheControllersOrigin) {
    // With no mesh at all the vertex count is 0, and the mean has to fall back to the origin
    // instead of dividing by it.
    engine::SceneObject* bare = stagedCar("Bare");
    bare->transform().setPosition({3, 4, 5});
    start({bare});
    auto* c = bare->getComponent<VehicleDamageController>();
    EXPECT_TRUE(c->DamageableMeshes.empty());
    EXPECT_EQ(c->LocalCenterPoint, glm::vec3(0.0f));
    EXPECT_EQ(c->CenterPoint(), glm::vec3(3, 4, 5));
    c->SetDamage(DamageData{{3, 4, 7}, {0, 0, -40}, {0, 0, -1}, 1});  // must not fault
}

TEST_F(Contact, CopySettingsTakesTheTuningButNotTheIgnoreListsOrTheDebugSwitch) {
    begin();
    engine::SceneObject* o = scene().createObject("Other");
    auto* other = o->addComponent<VehicleDamageController>();
    other->DamageFactor = 2;
    other->MaxCollisionMagnitude = 40;
    other->MaxImpulseMagnitude = 20;
    other->MaxDeformRadiusInMaxMag = 4;
    other->DeformMultiplier = 0.7f;
    other->MaxContactPoints = 5;
    other->MinTimeBetweenCollisions = 0.3f;
    other->DamageDistanceCurve = engine::AnimationCurve::linear(0, 1, 1, 0);
    // The fixture has turned noise off on the receiving controller, so finding it on afterwards
    // shows that the value was copied.
    other->UseNoise = true;
    other->NoiseSize = 3;
    other->CalculateNormals = false;
    // This switch and the ignore list below belong to the individual car: the list refers to
    // objects of one hierarchy and would mean nothing on another.
    other->EnableLogAndGizmo = true;
    other->IgnoreDeformMeshes.emplace_back(front->getComponent<engine::MeshFilter>());
    // The settings flow from the argument into the controller the method is called on.
    controller->CopySettings(*other);
    EXPECT_EQ(controller->DamageFactor, 2);
    EXPECT_EQ(controller->MaxCollisionMagnitude, 40);
    EXPECT_EQ(controller->MaxImpulseMagnitude, 20);
    EXPECT_EQ(controller->MaxDeformRadiusInMaxMag, 4);
    EXPECT_EQ(controller->DeformMultiplier, 0.7f);
    EXPECT_EQ(controller->MaxContactPoints, 5);
    EXPECT_EQ(controller->MinTimeBetweenCollisions, 0.3f);
    // Reading the middle of the curve tells the copied slope (0.5) from the constant curve (1)
    // that the fixture had set.
    EXPECT_EQ(controller->DamageDistanceCurve.evaluate(0.5f), 0.5f);
    EXPECT_TRUE(controller->UseNoise);
    EXPECT_EQ(controller->NoiseSize, 3);
    EXPECT_FALSE(controller->CalculateNormals);
    EXPECT_FALSE(controller->EnableLogAndGizmo);
    EXPECT_TRUE(controller->IgnoreDeformMeshes.empty());
}

}  // namespace
