/*
 * Shapes trees and bushes from cones and blobs whose proportions come from a KitRandom started
 * with the caller's seed. Each draw advances that generator, so adding or removing a
 * random.range() call changes the proportions drawn after it for existing seeds.
 */
#include "scenery/plant_models.h"

#include <algorithm>

#include "scenery/low_poly_builder.h"

namespace scenery {

engine::MeshPtr makeTree(TreeKind kind, float height, unsigned seed) {
    height = std::clamp(height, 1.5f, 40.0f);
    KitRandom random(seed);
    LowPolyBuilder b(2);
    if (kind == TreeKind::Conifer) {
        const float trunk = height * random.range(0.14f, 0.2f);
        // The trunk runs 0.2 past the base of the lowest tier, so no gap shows between them.
        b.frustum(0, {0, 0, 0}, height * 0.028f, height * 0.02f, trunk + 0.2f, 6);
        // Three tiers of branches, each narrower and set higher than the last.
        const int tiers = 3;
        float base = trunk, width = height * random.range(0.22f, 0.28f);
        for (int t = 0; t < tiers; ++t) {
            // The last tier takes all the height that is left, which puts its tip at `height`.
            const float tierHeight = (height - base) * (t == tiers - 1 ? 1.0f : random.range(0.5f, 0.6f));
            b.frustum(1, {0, base, 0}, width, 0.0f, tierHeight, 7, true);
            // Tiers overlap because the next one starts inside this one: with height 10, base 2
            // and a tier 4 high, the next base is 4.2.
            base += tierHeight * 0.55f;
            width *= random.range(0.68f, 0.78f);
        }
    } else {
        const float trunk = height * random.range(0.35f, 0.45f);
        // The trunk reaches a tenth of the height into the crown, further than the jitter can lift
        // the crown's lowest corner.
        b.frustum(0, {0, 0, 0}, height * 0.035f, height * 0.022f, trunk + height * 0.1f, 6);
        const float crown = height - trunk;
        const glm::vec3 centre(random.range(-0.05f, 0.05f) * height, trunk + crown * 0.5f, random.range(-0.05f, 0.05f) * height);
        b.blob(1, centre, glm::vec3(crown * random.range(0.45f, 0.55f), crown * 0.5f, crown * random.range(0.45f, 0.55f)), 0.22f,
               seed);
        const glm::vec3 side(random.range(-0.25f, 0.25f) * crown, -crown * 0.1f, random.range(-0.25f, 0.25f) * crown);
        // The shifted seed gives the second blob a jitter of its own instead of repeating the
        // first one's.
        b.blob(1, centre + side, glm::vec3(crown * 0.34f), 0.25f, seed + 17u);
    }
    return b.build(kind == TreeKind::Conifer ? "scenery_tree_conifer" : "scenery_tree_broadleaf");
}

engine::MeshPtr makeBush(float size, unsigned seed) {
    size = std::clamp(size, 0.3f, 10.0f);
    KitRandom random(seed);
    LowPolyBuilder b(1);
    const float r = size * 0.5f;
    b.blob(0, {0, r * 0.6f, 0}, {r, r * random.range(0.55f, 0.75f), r * random.range(0.8f, 1.0f)}, 0.25f, seed);
    b.blob(0, {r * random.range(0.3f, 0.6f), r * 0.45f, r * random.range(-0.4f, 0.4f)}, glm::vec3(r * 0.55f), 0.25f, seed + 5u);
    // The jitter may push the lowest leaves under the ground or lift them off
    // it: the clump is set down so its lowest point touches the ground.
    engine::MeshPtr mesh = b.build("scenery_bush");
    // Centre minus extent is the lowest y. The shift makes the bounds from build() stale, so they
    // are computed again; normals are unaffected by a move.
    const float lowest = mesh->bounds().center.y - mesh->bounds().extents.y;
    for (glm::vec3& v : mesh->vertices) v.y -= lowest;
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace scenery
