#pragma once
// Trees and bushes of the scenery kit, faceted and low in triangles. A seed
// picks the variation (proportions, lean of the crown, jitter of the leaves):
// the same seed always gives the same plant, so a scene repeats a few variants.

#include "engine/mesh/mesh.h"

namespace scenery {

enum class TreeKind { Conifer, Broadleaf };

// Slots: 0 the trunk, 1 the foliage. About `height` tall, the trunk at the origin.
engine::MeshPtr makeTree(TreeKind kind, float height, unsigned seed);
// A low clump of leaves, about `size` across. One slot.
engine::MeshPtr makeBush(float size, unsigned seed);

}  // namespace scenery
