/*
 * Connects scene data to the kit's mesh makers. registerSceneryModelGenerators() registers one
 * lambda per generator name; each lambda reads its parameters from the JSON through the helpers
 * here, with a default for each, and passes them to its maker. Sizes are not limited at this
 * level, because the makers clamp them.
 */
#include "scenery/scenery_models.h"

#include <string>

#include "scenery/building_models.h"
#include "scenery/plant_models.h"
#include "scenery/roadside_models.h"

namespace scenery {

namespace {

// The fallback goes in as the starting value, so it is what comes back when readMember() writes
// nothing.
float number(const engine::Json& p, const char* key, float fallback, engine::ReadContext& ctx) {
    float v = fallback;
    engine::readMember(p, key, v, ctx);
    return v;
}

// Integer counterpart of number(), used for counts and seeds.
int whole(const engine::Json& p, const char* key, int fallback, engine::ReadContext& ctx) {
    int v = fallback;
    engine::readMember(p, key, v, ctx);
    return v;
}

// One of `names` (the first is the default); an unknown name is logged and gives the default.
int choice(const engine::Json& p, const char* key, std::initializer_list<const char*> names, engine::ReadContext& ctx) {
    std::string v;
    engine::readMember(p, key, v, ctx);
    // With nothing read, or an empty name, the result is the default and no error is raised.
    if (v.empty()) return 0;
    int i = 0;
    // The result is a position in `names`, so callers that compare it with 0 depend on the order
    // of their list.
    for (const char* n : names) {
        if (v == n) return i;
        ++i;
    }
    engine::ReadContext::Scope s(ctx, key);
    ctx.error("unknown value \"" + v + "\"");
    return 0;
}

}  // namespace

void registerSceneryModelGenerators() {
    using engine::Json;
    using engine::MeshPtr;
    using engine::ReadContext;
    // Each lambda passes every argument explicitly, so the default arguments in roadside_models.h
    // are not used here; a new default has to be set in both places.
    engine::registerMeshGenerator("scenery_marker_post", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        return makeMarkerPost(number(p, "height", 1.0f, ctx));
    });
    engine::registerMeshGenerator("scenery_marker_post_row", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        // C++ leaves open which argument is evaluated first, so no read may rely on another having
        // run.
        return makeMarkerPostRow(whole(p, "count", 10, ctx), number(p, "spacing", 25.0f, ctx), number(p, "height", 1.0f, ctx));
    });
    engine::registerMeshGenerator("scenery_sign", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        return makeSignBoard(number(p, "width", 2.0f, ctx), number(p, "height", 1.0f, ctx), number(p, "clearance", 1.2f, ctx));
    });
    engine::registerMeshGenerator("scenery_barrier", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        return makeConcreteBarrier(number(p, "length", 4.0f, ctx));
    });
    engine::registerMeshGenerator("scenery_guard_rail", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        return makeGuardRail(number(p, "length", 4.0f, ctx));
    });
    engine::registerMeshGenerator("scenery_light_mast", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        return makeLightMast(number(p, "height", 18.0f, ctx));
    });
    engine::registerMeshGenerator("scenery_tree", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        // Index 0 covers "conifer", a missing kind and an unknown one; only "broadleaf" gives the
        // other tree.
        const auto kind = choice(p, "kind", {"conifer", "broadleaf"}, ctx) == 0 ? TreeKind::Conifer : TreeKind::Broadleaf;
        // A negative seed wraps to a large unsigned value, which is well defined, so it repeats
        // its tree like any other seed.
        return makeTree(kind, number(p, "height", 8.0f, ctx), static_cast<unsigned>(whole(p, "seed", 1, ctx)));
    });
    engine::registerMeshGenerator("scenery_bush", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        return makeBush(number(p, "size", 1.5f, ctx), static_cast<unsigned>(whole(p, "seed", 1, ctx)));
    });
    engine::registerMeshGenerator("scenery_building", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        // As with the tree's kind, a missing or unknown roof falls back to index 0, the flat one.
        const auto roof = choice(p, "roof", {"flat", "gable"}, ctx) == 0 ? RoofShape::Flat : RoofShape::Gable;
        return makeBuilding(number(p, "width", 12.0f, ctx), number(p, "depth", 10.0f, ctx), number(p, "height", 9.0f, ctx),
                            whole(p, "floors", 3, ctx), roof);
    });
    engine::registerMeshGenerator("scenery_grandstand", [](const Json& p, ReadContext& ctx) -> MeshPtr {
        // The defaults give a stand 30 long with 8 rows, which makeGrandstand() turns into a
        // seating depth of 7.2 and 4 roof posts.
        return makeGrandstand(number(p, "length", 30.0f, ctx), whole(p, "rows", 8, ctx));
    });
}

}  // namespace scenery
