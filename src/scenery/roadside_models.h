#pragma once
// The roadside pieces of the scenery kit: marker posts, sign boards, concrete
// barriers, guard rails and light masts. Each stands on y = 0 with its face
// (reflector, board, lamp) towards +z, so a scene turns it to face the road.
// Material slots are listed per model; a renderer gives one material per slot.

#include "engine/mesh/mesh.h"

namespace scenery {

// Slots: 0 the white post, 1 the black band with its reflectors.
engine::MeshPtr makeMarkerPost(float height = 1.0f);
// `count` marker posts in a line along +z, `spacing` apart, the first at the
// origin: one mesh for a whole stretch of posts, so a road's posts cost a
// handful of draws rather than one or two each. Slots as the single post.
engine::MeshPtr makeMarkerPostRow(int count, float spacing, float height = 1.0f);
// Slots: 0 the two poles, 1 the board. The board's lower edge is `clearance` up.
engine::MeshPtr makeSignBoard(float width = 2.0f, float height = 1.0f, float clearance = 1.2f);
// A safety-shaped concrete barrier `length` long along z. One slot.
engine::MeshPtr makeConcreteBarrier(float length = 4.0f);
// A steel rail on two posts, `length` long along z, the rail on the +x side. One slot.
engine::MeshPtr makeGuardRail(float length = 4.0f);
// Slots: 0 the pole and head, 1 the lamps (for an emissive material).
engine::MeshPtr makeLightMast(float height = 18.0f);

}  // namespace scenery
