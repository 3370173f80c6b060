#pragma once
// The faces of box shapes, found once per size (engine internal).

class btBoxShape;

namespace engine::physics_detail {

// Gives the box its faces (polyhedral features), as initializePolyhedralFeatures
// would: Bullet finds them by building the convex hull of the corners, which
// costs as much as a thousand contacts, and a scene's boxes come in few sizes
// (posts, kerbs, walls), so the faces are found once per size and copied. Call
// after the box's margin is set.
void giveBoxFaces(btBoxShape& box);

}  // namespace engine::physics_detail
