// The breakable car's pieces: every part of both styles is a valid mesh on the
// body, panels and lamps are closed solids facing out, the pieces come in
// mirrored pairs, and the shell keeps the body's outline (so the vehicle measures
// the same size as before) with a vertex density that dents smoothly.

#include <gtest/gtest.h>

#include "vehicle/models/car_parts.h"
#include "vehicle/models/prop_models.h"

using namespace vehicle;

namespace {

// Adds up the signed tetrahedra between the origin and each triangle. For a closed mesh the parts
// outside the surface cancel, so the sum doesn't depend on where the mesh lies. A triangle
// (1,0,0), (0,1,0), (0,0,1) contributes 1/6, and reversing its winding gives -1/6. An empty mesh
// gives 0.
double signedVolume(const engine::Mesh& m) {
    double v = 0;
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        // Widened to double because large terms of opposite sign cancel in the sum, which matters
        // for thin panels far from the origin.
        const glm::dvec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Plain mean of the vertices, not weighted by area, so denser regions pull it towards them. The
// mesh must have at least one vertex, or the division is by zero.
glm::vec3 centroid(const engine::Mesh& m) {
    glm::vec3 c(0.0f);
    for (const auto& v : m.vertices) c += v;
    return c / static_cast<float>(m.vertices.size());
}

struct StyleCase {
    const char* name;
    CarPartsStyle style;
    std::size_t doors;
};

const StyleCase kStyles[] = {{"hatchback", CarPartsStyle::hatchback(), 4}, {"sportscar", CarPartsStyle::sportscar(), 2}};

TEST(CarParts, EveryPartIsAValidMeshOnTheBody) {
    for (const StyleCase& sc : kStyles) {
        SCOPED_TRACE(sc.name);
        // The one-piece body of the same shape sets the limits that every part must stay within,
        // to 1 cm on each axis.
        const auto envelope = makeCarBody(sc.style.shape)->bounds();
        std::size_t doors = 0;
        for (const CarPartRegion& r : carPartLayout(sc.style.shape, sc.style.fourDoors)) {
            SCOPED_TRACE(r.name);
            // A zero origin leaves the part in the car's coordinates, so its bounds can be
            // compared with the body's directly.
            const auto mesh = makeCarPart(sc.style, r.name, glm::vec3(0.0f));
            ASSERT_TRUE(mesh);
            EXPECT_GT(mesh->vertices.size(), 8u);
            EXPECT_EQ(mesh->dropInvalidTriangles(), 0u);
            const auto b = mesh->bounds();
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(b.min()[k], envelope.min()[k] - 0.01f);
                EXPECT_LE(b.max()[k], envelope.max()[k] + 0.01f);
            }
            if (r.kind == CarPartKind::Panel) {
                EXPECT_EQ(mesh->submeshCount(), 2u);  // paint outside, dark inside
                // A closed sheet of about 12 mm: positive volume means it faces out.
                EXPECT_GT(signedVolume(*mesh), 0.0);
            }
            if (r.kind == CarPartKind::Lamp) {
                EXPECT_GT(signedVolume(*mesh), 0.0);
            }
            // rfind with position 0 can match only at the start of the name, which makes this a
            // prefix test.
            if (r.name.rfind("Door", 0) == 0) ++doors;
        }
        EXPECT_EQ(doors, sc.doors);
        // An unknown part name yields a null mesh.
        EXPECT_FALSE(makeCarPart(sc.style, "Spoiler", glm::vec3(0.0f)));
    }
}

TEST(CarParts, OriginMovesThePartMeshOnly) {
    const auto style = CarPartsStyle::hatchback();
    const auto atCar = makeCarPart(style, "Bonnet", glm::vec3(0.0f));
    const glm::vec3 origin(0.1f, 0.8f, 1.2f);
    const auto local = makeCarPart(style, "Bonnet", origin);
    // Equal counts are required before comparing, because the loop pairs vertices by index and
    // would otherwise read past the shorter mesh.
    ASSERT_EQ(atCar->vertices.size(), local->vertices.size());
    // A sample of every 37th vertex. With origin z = 1.2, a vertex at z = 1.5 on the car must be
    // at 0.3 in the local mesh.
    for (std::size_t i = 0; i < atCar->vertices.size(); i += 37) {
        EXPECT_NEAR(local->vertices[i].x, atCar->vertices[i].x - origin.x, 1e-5f);
        EXPECT_NEAR(local->vertices[i].z, atCar->vertices[i].z - origin.z, 1e-5f);
    }
}

TEST(CarParts, RightAndLeftPartsMirrorEachOther) {
    for (const StyleCase& sc : kStyles) {
        SCOPED_TRACE(sc.name);
        for (const CarPartRegion& r : carPartLayout(sc.style.shape, sc.style.fourDoors)) {
            // Each pair is visited once, from its right-hand part. The partner's name is the same
            // with the last letter changed to L.
            if (r.name.back() != 'R' || r.name == "BumperRear") continue;
            std::string left = r.name;
            left.back() = 'L';
            SCOPED_TRACE(r.name);
            const auto a = makeCarPart(sc.style, r.name, glm::vec3(0.0f)), b = makeCarPart(sc.style, left, glm::vec3(0.0f));
            ASSERT_TRUE(b);
            const glm::vec3 ca = centroid(*a), cb = centroid(*b);
            // Right-hand parts lie at positive x. Requiring 0.1 m also rules out a pair that
            // passes the mirror check merely because both sit on the centre line.
            EXPECT_GT(ca.x, 0.1f);
            EXPECT_NEAR(ca.x, -cb.x, 0.005f);
            EXPECT_NEAR(ca.y, cb.y, 0.005f);
            EXPECT_NEAR(ca.z, cb.z, 0.005f);
        }
    }
}

TEST(CarParts, ShellKeepsTheBodyOutlineAndIsDenseEnoughToDent) {
    for (const StyleCase& sc : kStyles) {
        SCOPED_TRACE(sc.name);
        const auto shell = makeCarShell(sc.style);
        const auto envelope = makeCarBody(sc.style.shape)->bounds();
        EXPECT_GE(shell->vertices.size(), 4000u);
        EXPECT_LE(shell->vertices.size(), 8000u);
        EXPECT_EQ(shell->dropInvalidTriangles(), 0u);
        // Stops the test if the count is wrong, since submesh 1 is read next.
        ASSERT_EQ(shell->submeshCount(), 2u);
        EXPECT_GT(shell->submesh(1).indexCount, 0u);  // the sunken floors and walls under the parts
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(shell->bounds().min()[k], envelope.min()[k], 0.01f);
            EXPECT_NEAR(shell->bounds().max()[k], envelope.max()[k], 0.01f);
        }
        // The outline alone would not reveal a shell turned inside out, but its volume would be
        // negative. A shape 4 m long and 1.8 m wide would need more than 2.88 cubic metres.
        EXPECT_GT(signedVolume(*shell), sc.style.shape.length * sc.style.shape.width * 0.4);
    }
}

TEST(PropModels, ConeAndBarrelHaveTheirSizeAndFaceOut) {
    const auto cone = makeTrafficCone(0.7f);
    EXPECT_NEAR(cone->bounds().size().y, 0.7f, 1e-4f);
    EXPECT_NEAR(cone->bounds().min().y, 0.0f, 1e-4f);
    EXPECT_GT(signedVolume(*cone), 0.0);
    // Radius 0.3 gives the 0.6 m width. The ideal cylinder holds about 0.254 cubic metres, and the
    // 0.02 tolerance leaves room for a faceted outline.
    const auto barrel = makeBarrel(0.3f, 0.9f);
    EXPECT_NEAR(barrel->bounds().size().x, 0.6f, 0.01f);
    EXPECT_NEAR(barrel->bounds().size().y, 0.9f, 1e-4f);
    // Close to a cylinder's volume.
    EXPECT_NEAR(signedVolume(*barrel), 3.14159 * 0.3 * 0.3 * 0.9, 0.02);
}

}  // namespace
