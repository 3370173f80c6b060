#pragma once
// Continuous collision for fast bodies (engine internal; see physics_sweep.cpp).

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// The motion in one step (m) above which a body of this shape is swept, and the
// depth to which a swept body may go into what it meets: a share of its
// thinnest extent, so it follows the body's size. Kept in the body's
// CCD motion threshold and set again whenever the body is rebuilt, as it is when
// a deformed hull is rebuilt. Bullet's own sweep ignores compounds, so the value
// serves ours only.
float sweepThreshold(const btCompoundShape& shape);

}  // namespace engine::physics_detail
