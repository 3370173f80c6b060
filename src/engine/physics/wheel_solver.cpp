// The wheel model: see wheel_collider.h for what it does, wheel_friction_curve.h
// for the slip definitions. Per body and step: suspension impulses first, then
// sub-steps in which motor torque spins the wheels and a small sequential-impulse
// solve (longitudinal, lateral and brake rows per wheel) moves the body and the
// wheels towards rolling without sliding, each row within its tyre or brake limit.

#include "engine/physics/wheel_solver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/math/math.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/lanes3.h"
#include "engine/physics/friction_curve_lanes.h"
#include "engine/physics/lanes4.h"
#include "engine/physics/moving_boxes.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr int kIterations = 3;           // solver passes per sub-step
constexpr float kSlipFloor = 1.0f;       // m/s, keeps slips finite near standstill
constexpr float kStaticSpeed = 2.0f;     // m/s below which the tyre may hold up to its peak grip
constexpr float kRollingResistance = 0.005f;  // share of the load, as a torque at the radius
constexpr float kBottomOutBias = 0.2f;   // share of a bottomed-out overlap removed per step
constexpr float kMinStrutCosine = 0.3f;  // a strut lying near the ground plane gets no larger lever

glm::mat3 toGlm(const btMatrix3x3& m) {
    glm::mat3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[c][r] = m[r][c];
    return out;
}

float positiveOr(float x, float fallback) { return std::isfinite(x) && x > 0.0f ? x : fallback; }
float finiteOr(float x, float fallback) { return std::isfinite(x) ? x : fallback; }

// Velocity state of one body during the solve. Points are given by their arm, the
// offset from the centre of mass, which stays the same through a step.
struct Motion {
    glm::vec3 v{0.0f}, w{0.0f}, com{0.0f};
    glm::mat3 invInertia{0.0f};
    float invMass = 0.0f;
    glm::vec3 at(const glm::vec3& arm) const { return v + glm::cross(w, arm); }
    float inverseMassAlong(const glm::vec3& arm, const glm::vec3& d) const {
        const glm::vec3 rd = glm::cross(arm, d);
        return invMass + glm::dot(rd, invInertia * rd);
    }
    void push(const glm::vec3& impulse, const glm::vec3& arm) {
        v += impulse * invMass;
        w += invInertia * glm::cross(arm, impulse);
    }
};

struct WheelState {
    WheelCollider* wheel;
    bool grounded = false;
    glm::vec3 top{0.0f}, up{0.0f};  // the strut's top and axis, where the ray starts
    float travel = 0.0f;            // m of suspension travel
    float distance = 0.0f;          // m from the top to the ground along the ray
    glm::vec3 point{0.0f}, normal{0.0f}, fwd{0.0f}, side{0.0f};
    glm::vec3 arm{0.0f};        // contact point from the body's centre of mass
    float load = 0.0f;          // N
    float radius = 0.5f, inertia = 1.0f;
    float invLong = 0.0f, invLat = 0.0f;  // inverse effective masses along fwd and side
    btRigidBody* ground = nullptr;        // a moving ground body, pushed back
    Collider* collider = nullptr;
    glm::vec3 groundImpulse{0.0f};
    float boundX = 0.0f, boundY = 0.0f, boundBrake = 0.0f;
    float lamX = 0.0f, lamY = 0.0f, lamBrake = 0.0f;
    float forwardSlip = 0.0f, sidewaysSlip = 0.0f;
    bool locked = false;  // the brake holds the spin at zero for this sub-step
    // What stays the same through the sub-steps of one step.
    SaneFrictionCurve fc, sc;
    float exX = 1e-3f, exY = 1e-3f;   // extremum slips, the units of the combined slip
    float spinUp = 0.0f;              // spin the motor adds per sub-step, rad/s
    float brakeAndRolling = 0.0f;     // N m: brake torque plus rolling resistance
    float damping = 0.0f;             // wheel damping rate
    float spinShare = 0.0f;           // radius^2 / inertia, the spin's part of the longitudinal row
};

// A wheel's contact as the rows use it, in SSE registers (lanes3.h: glm's
// arithmetic, bit for bit); all of it stays the same through the step.
struct Rows {
    Lanes3 arm, fwd, side, ground;  // ground: the velocity of a moving ground at the contact
};

// Four wheels' grip constants through a step, a lane each.
struct GripLanes {
    alignas(16) float armX[4] = {}, armY[4] = {}, armZ[4] = {}, fwdX[4] = {}, fwdY[4] = {}, fwdZ[4] = {};
    alignas(16) float sideX[4] = {}, sideY[4] = {}, sideZ[4] = {}, groundX[4] = {}, groundY[4] = {}, groundZ[4] = {};
    alignas(16) float radius[4] = {}, exX[4] = {}, exY[4] = {}, load[4] = {}, brakeAndRolling[4] = {}, damping[4] = {};
    CurveLanes fc, sc;
    int lanes = 0;
    bool grounded[4] = {false, false, false, false};
};

glm::vec3 groundVelocityAt(const WheelState& s, const glm::vec3& p) {
    if (!s.ground) return glm::vec3(0.0f);
    return physics_detail::toGlm(s.ground->getVelocityInLocalPoint(toBt(p) - s.ground->getCenterOfMassPosition()));
}

}  // namespace

struct WheelSolver::Step {
    btRigidBody* rb = nullptr;
    BodyRecord* body = nullptr;
    bool dynamic = false;
    bool movingGround = false;  // a wheel stands on a body that moves: solved in the bodies' order
    float dt = 0.0f;
    Motion m;
    Columns3 invInertia{};          // m.invInertia in registers, from prepareSubsteps
    std::vector<WheelState> states;
    std::vector<Rows> rows;         // per wheel, from prepareSubsteps
    std::vector<GripLanes> grip;    // per four wheels, from prepareSubsteps
    int substeps = 1;
    float h = 0.0f;  // sub-step length, s
};

void WheelSolver::run(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, float dt) {
    // Kept between steps: the same cars step every time, so no allocation once warm.
    thread_local std::vector<std::pair<BodyRecord*, std::vector<WheelCollider*>>> groups;
    std::size_t used = 0;
    for (WheelCollider* w : wheels) {
        if (!w->isActiveAndEnabled()) continue;
        BodyRecord* b = world.findOwner(w->object(), w->owner_);
        if (!b || !b->inWorld) {
            w->grounded_ = false;
            continue;
        }
        // A body's wheels are usually listed together, so the last group is tried first.
        auto it = used > 0 && groups[used - 1].first == b
                      ? groups.begin() + static_cast<std::ptrdiff_t>(used - 1)
                      : std::find_if(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(used),
                                     [b](const auto& g) { return g.first == b; });
        if (it == groups.begin() + static_cast<std::ptrdiff_t>(used)) {
            if (used == groups.size()) groups.emplace_back();
            groups[used].first = b;
            groups[used].second.clear();
            it = groups.begin() + static_cast<std::ptrdiff_t>(used++);
        }
        it->second.push_back(w);
    }
    if (used == 0) return;
    // The boxes stay where they are through the wheels' work (it changes velocities only).
    thread_local MovingBoxes moving;
    moving.build(world.bulletWorld().movable());
    thread_local std::vector<std::unique_ptr<Step>> steps;
    while (steps.size() < used) steps.push_back(std::make_unique<Step>());
    // Bodies on still ground do not reach each other through the wheels, so their
    // sub-steps may run side by side, in any order; bodies with as many sub-steps
    // go together, so that none is left running its last ones alone. A body on
    // moving ground reads that ground's velocity and pushes it back, so it waits
    // for the bodies before it and is solved before the ones after it, as in the
    // plain order.
    thread_local std::vector<Step*> pending;
    pending.clear();
    const auto flush = [&] {
        std::stable_sort(pending.begin(), pending.end(), [](const Step* a, const Step* b) { return a->substeps > b->substeps; });
        for (std::size_t first = 0; first < pending.size(); first += kBatch)
            solveBatch(pending.data() + first, static_cast<int>(std::min<std::size_t>(kBatch, pending.size() - first)));
        pending.clear();
    };
    for (std::size_t i = 0; i < used; ++i) {
        Step& step = *steps[i];
        const std::vector<WheelCollider*>& bodyWheels = groups[i].second;
        if (!begin(step, *groups[i].first, bodyWheels, dt)) continue;
        castRays(world, step, bodyWheels, moving);
        if (step.movingGround) flush();
        loadSuspension(step);
        prepareSubsteps(step);
        if (step.movingGround) {
            Step* alone = &step;
            solveBatch(&alone, 1);
            continue;
        }
        pending.push_back(&step);
    }
    flush();
}

bool WheelSolver::begin(Step& step, BodyRecord& body, const std::vector<WheelCollider*>& wheels, float dt) {
    btRigidBody& rb = *body.rb;
    const bool dynamic = !body.kinematic;
    if (dynamic && !rb.isActive()) {
        // A parked car sleeps; only a driving wheel wakes it.
        const bool driven = std::any_of(wheels.begin(), wheels.end(), [](const WheelCollider* w) {
            return std::isfinite(w->motorTorque) && w->motorTorque != 0.0f;
        });
        if (!driven) return false;
        rb.activate(true);
    }
    step.rb = &rb;
    step.body = &body;
    step.dynamic = dynamic;
    step.dt = dt;
    step.m = Motion{};
    step.m.v = physics_detail::toGlm(rb.getLinearVelocity());
    step.m.w = physics_detail::toGlm(rb.getAngularVelocity());
    step.m.com = physics_detail::toGlm(rb.getCenterOfMassPosition());
    if (dynamic) {
        step.m.invMass = rb.getInvMass();
        step.m.invInertia = toGlm(rb.getInvInertiaTensorWorld());
    }
    return true;
}

void WheelSolver::castRays(PhysicsWorld& world, Step& step, const std::vector<WheelCollider*>& wheels,
                           const MovingBoxes& moving) {
    const CollisionMatrix& matrix = world.collisionMatrix();
    SteppingWorld& bw = world.bulletWorld();
    step.states.clear();
    step.movingGround = false;
    for (WheelCollider* w : wheels) {
        WheelState s{w};
        s.radius = positiveOr(w->radius, 0.01f);
        s.inertia = 0.5f * positiveOr(w->mass, 1.0f) * s.radius * s.radius;
        s.travel = std::max(0.0f, finiteOr(w->suspensionDistance, 0.0f));
        const Transform& t = w->transform();
        s.up = t.up();
        s.top = t.transformPoint(finite(w->center) ? w->center : glm::vec3(0.0f));
        RaycastHit hit;
        const bool found = castShortRay(bw, moving, s.top, -s.up, s.travel + s.radius, matrix.mask(w->object().layer()), step.rb, hit);
        w->grounded_ = found;
        if (found) {
            s.grounded = true;
            s.point = hit.point;
            s.normal = hit.normal;
            s.distance = hit.distance;
            s.collider = hit.collider;
            if (hit.rigidbody) s.ground = hit.rigidbody->bulletBody();
            if (s.ground) step.movingGround = true;
        } else {
            w->compression_ = 0.0f;
            w->hit_ = WheelHit{};
        }
        step.states.push_back(s);
    }
}

void WheelSolver::loadSuspension(Step& step) {
    Motion& m = step.m;
    const bool dynamic = step.dynamic;
    const float dt = step.dt;
    for (WheelState& s : step.states) {
        if (!s.grounded) continue;
        WheelCollider* w = s.wheel;
        const float travel = s.travel;
        const glm::vec3& up = s.up;
        const float overlap = travel + s.radius - s.distance;
        w->compression_ = std::clamp(overlap, 0.0f, travel);
        s.arm = s.point - m.com;
        // The damper works on the rate at which the strut shortens: the strut top
        // closing on the ground along its normal, seen along the (maybe tilted)
        // strut. Motion along the ground never compresses it, however the body
        // pitches. The damper sees the motion without this step's gravity: a car at
        // rest has none, so its springs alone carry it.
        const glm::vec3 topVelocity = m.at(s.top - m.com) - groundVelocityAt(s, s.top) - step.body->gravityStep;
        const float strutCosine = std::max(glm::dot(s.normal, up), kMinStrutCosine);
        const float compressionSpeed = -glm::dot(topVelocity, s.normal) / strutCosine;
        const JointSpring& spring = w->suspensionSpring;
        const float target = std::clamp(finiteOr(spring.targetPosition, 0.5f), 0.0f, 1.0f) * travel;
        float force = std::max(0.0f, finiteOr(spring.spring, 0.0f)) * (w->compression_ - target) +
                      std::max(0.0f, finiteOr(spring.damper, 0.0f)) * compressionSpeed;
        float impulse = std::max(0.0f, force) * dt;
        const float groundInvMass =
            s.ground && dynamic ? s.ground->getInvMass() : 0.0f;  // rough share for a light ground
        if (overlap > travel && dynamic) {
            // Out of travel: the body rests on the wheel like on a contact.
            const float k = m.inverseMassAlong(s.arm, s.normal) + groundInvMass;
            if (k > 0.0f) impulse += (std::max(0.0f, compressionSpeed) + kBottomOutBias * (overlap - travel) / dt) / k;
        }
        s.load = impulse / dt;
        // The suspension linkage hands the ground's reaction to the body: the load
        // acts along the contact normal, not along the (maybe tilted) strut, so a
        // car resting nose-down is not pushed along by its own springs.
        if (dynamic) {
            m.push(s.normal * impulse, s.arm);
            s.groundImpulse -= s.normal * impulse;
        }
        const Transform& t = w->transform();
        const glm::vec3 heading = angleAxis(finiteOr(w->steerAngle, 0.0f), up) * t.forward();
        glm::vec3 fwd = heading - s.normal * glm::dot(s.normal, heading);
        if (glm::dot(fwd, fwd) < 1e-8f) fwd = glm::cross(t.right(), s.normal);  // rolling along a wall
        s.fwd = glm::normalize(fwd);
        s.side = glm::normalize(glm::cross(s.normal, s.fwd));
        if (dynamic) {
            const float gLong = s.ground ? s.ground->getInvMass() : 0.0f;
            s.invLong = m.inverseMassAlong(s.arm, s.fwd) + gLong;
            s.invLat = m.inverseMassAlong(s.arm, s.side) + gLong;
        }
    }
}

void WheelSolver::prepareSubsteps(Step& step) {
    const float speed = glm::length(step.m.v);
    const WheelCollider& first = *step.states.front().wheel;
    const int substeps = speed < first.substepThreshold_ ? first.substepsBelow_ : first.substepsAbove_;
    step.substeps = std::clamp(substeps, 1, 50);
    step.h = step.dt / static_cast<float>(step.substeps);
    step.invInertia = Columns3::of(step.m.invInertia);
    const float h = step.h;
    // The ground's velocity too: it changes only when the wheels push it back, after the step.
    step.rows.clear();
    for (const WheelState& s : step.states)
        step.rows.push_back({Lanes3::of(s.arm), Lanes3::of(s.fwd), Lanes3::of(s.side), Lanes3::of(groundVelocityAt(s, s.point))});
    for (WheelState& s : step.states) {
        const WheelCollider& w = *s.wheel;
        s.fc = w.forwardFriction.sane();
        s.sc = w.sidewaysFriction.sane();
        s.exX = std::max(positiveOr(w.forwardFriction.extremumSlip, 0.0f), 1e-3f);
        s.exY = std::max(positiveOr(w.sidewaysFriction.extremumSlip, 0.0f), 1e-3f);
        s.spinUp = finiteOr(w.motorTorque, 0.0f) * h / s.inertia;
        const float resistance = s.grounded ? kRollingResistance * s.load * s.radius : 0.0f;
        s.brakeAndRolling = std::max(0.0f, finiteOr(w.brakeTorque, 0.0f)) + resistance;
        s.damping = std::max(0.0f, finiteOr(w.wheelDampingRate, 0.0f));
        s.spinShare = s.radius * s.radius / s.inertia;
    }
    step.grip.assign((step.states.size() + 3) / 4, GripLanes{});
    for (std::size_t i = 0; i < step.states.size(); ++i) {
        const WheelState& s = step.states[i];
        GripLanes& g = step.grip[i / 4];
        const int lane = static_cast<int>(i % 4);
        const glm::vec3 ground = step.rows[i].ground.vec();
        g.armX[lane] = s.arm.x, g.armY[lane] = s.arm.y, g.armZ[lane] = s.arm.z;
        g.fwdX[lane] = s.fwd.x, g.fwdY[lane] = s.fwd.y, g.fwdZ[lane] = s.fwd.z;
        g.sideX[lane] = s.side.x, g.sideY[lane] = s.side.y, g.sideZ[lane] = s.side.z;
        g.groundX[lane] = ground.x, g.groundY[lane] = ground.y, g.groundZ[lane] = ground.z;
        g.radius[lane] = s.radius, g.exX[lane] = s.exX, g.exY[lane] = s.exY, g.load[lane] = s.load;
        g.brakeAndRolling[lane] = s.brakeAndRolling, g.damping[lane] = s.damping;
        g.fc.set(lane, s.fc);
        g.sc.set(lane, s.sc);
        g.grounded[lane] = s.grounded;
        g.lanes = lane + 1;
    }
}

void WheelSolver::solveBatch(Step* const* steps, int count) {
    int most = 0;
    for (int c = 0; c < count; ++c) most = std::max(most, steps[c]->substeps);
    Step* active[kBatch];
    for (int k = 0; k < most; ++k) {
        int n = 0;
        for (int c = 0; c < count; ++c) {
            if (k >= steps[c]->substeps) continue;
            limitGrip(*steps[c]);
            active[n++] = steps[c];
        }
        switch (n) {
            case 1: solveRows<1>(active); break;
            case 2: solveRows<2>(active); break;
            case 3: solveRows<3>(active); break;
            default: solveRows<4>(active); break;
        }
    }
    for (int c = 0; c < count; ++c) writeBack(*steps[c]);
}

void WheelSolver::limitGrip(Step& step) {
    // Four wheels at a time, each in its own lane with the arithmetic it would get alone.
    const glm::vec3& bodyV = step.m.v;
    const glm::vec3& bodyW = step.m.w;
    const Lanes4 vx(bodyV.x), vy(bodyV.y), vz(bodyV.z), wx(bodyW.x), wy(bodyW.y), wz(bodyW.z), h(step.h);
    const Lanes4 zero, one(1.0f), floor(kSlipFloor), tiny(1e-6f), staticSpeed(kStaticSpeed);
    for (std::size_t chunk = 0; chunk < step.grip.size(); ++chunk) {
        const GripLanes& g = step.grip[chunk];
        const auto lanes = [](const float* f) { return Lanes4::load(f); };
        const Lanes4 armX = lanes(g.armX), armY = lanes(g.armY), armZ = lanes(g.armZ);
        WheelState* states = step.states.data() + chunk * 4;
        alignas(16) float spin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int l = 0; l < g.lanes; ++l) {
            WheelState& s = states[l];
            s.wheel->omega_ += s.spinUp;
            spin[l] = s.wheel->omega_;
            s.lamX = s.lamY = s.lamBrake = 0.0f;
        }
        const Lanes4 omega = Lanes4::load(spin);
        alignas(16) float boundBrake[4];
        ((lanes(g.brakeAndRolling) + lanes(g.damping) * abs(omega)) * h).store(boundBrake);
        // The contact's velocity: the body's at the arm (v + w x arm) less the ground's.
        const Lanes4 relX = vx + (wy * armZ - armY * wz) - lanes(g.groundX);
        const Lanes4 relY = vy + (wz * armX - armZ * wx) - lanes(g.groundY);
        const Lanes4 relZ = vz + (wx * armY - armX * wy) - lanes(g.groundZ);
        const Lanes4 vLong = relX * lanes(g.fwdX) + relY * lanes(g.fwdY) + relZ * lanes(g.fwdZ);
        const Lanes4 vLat = relX * lanes(g.sideX) + relY * lanes(g.sideY) + relZ * lanes(g.sideZ);
        const Lanes4 surface = omega * lanes(g.radius);
        const Lanes4 forwardSlip = (surface - vLong) / maxOf(maxOf(abs(vLong), abs(surface)), floor);
        alignas(16) float angle[4];
        (vLat / maxOf(abs(vLong), floor)).store(angle);
        for (int l = 0; l < 4; ++l) angle[l] = g.grounded[l] ? std::atan(angle[l]) : 0.0f;
        const Lanes4 sidewaysSlip = Lanes4::load(angle);
        // Combined slip: each slip in units of its extremum slip, one curve value
        // for the length, shared out by direction.
        const Lanes4 nx = forwardSlip / lanes(g.exX), ny = sidewaysSlip / lanes(g.exY);
        const Lanes4 rho = sqrt(nx * nx + ny * ny);
        const Mask4 slipping = rho > tiny;
        Lanes4 gripX = select(slipping, abs(nx) / rho * g.fc.evaluate(rho * lanes(g.exX)), zero);
        Lanes4 gripY = select(slipping, abs(ny) / rho * g.sc.evaluate(rho * lanes(g.exY)), zero);
        const Lanes4 hold = clamp01(one - sqrt(relX * relX + relY * relY + relZ * relZ) / staticSpeed);
        gripX = maxOf(gripX, hold * lanes(g.fc.peak));
        gripY = maxOf(gripY, hold * lanes(g.sc.peak));
        alignas(16) float fs[4], boundX[4], boundY[4];
        forwardSlip.store(fs);
        (gripX * lanes(g.load) * h).store(boundX);
        (gripY * lanes(g.load) * h).store(boundY);
        for (int l = 0; l < g.lanes; ++l) {
            WheelState& s = states[l];
            s.boundBrake = boundBrake[l];
            if (!s.grounded) continue;
            s.forwardSlip = fs[l];
            s.sidewaysSlip = angle[l];
            s.boundX = boundX[l];
            s.boundY = boundY[l];
        }
    }
    for (WheelState& s : step.states) {
        // A brake that can stop the spin and resist the most the tyre can pass
        // back locks the wheel: the tyre then works against the body alone
        // (solving spin and body together here would converge far too slowly).
        s.locked = s.boundBrake >= std::fabs(s.wheel->omega_) * s.inertia + s.boundX * s.radius;
        if (s.locked) s.wheel->omega_ = 0.0f;
    }
}

namespace {

// One wheel's rows in one pass, on the body's motion `v` and `w` held in registers.
[[gnu::always_inline]] inline void solveWheelRows(WheelState& s, const Rows& r, float& spin, bool dynamic, Lanes3& v,
                                                  Lanes3& w, const Columns3& invInertia, float invMass) {
    const auto sliding = [&] {
        const Lanes3 body = v + cross(w, r.arm);
        return s.ground ? body - r.ground : body;
    };
    const auto push = [&](Lanes3 impulse) {
        v = v + impulse * invMass;
        w = w + invInertia * cross(r.arm, impulse);
    };
    float omega = spin;
    if (s.grounded && dynamic) {
        // Longitudinal: the tyre surface towards the road speed (body and spin together).
        const float u = omega * s.radius - dot(sliding(), r.fwd);
        const float k = s.invLong + (s.locked ? 0.0f : s.spinShare);
        float next = k > 0.0f ? std::clamp(s.lamX + u / k, -s.boundX, s.boundX) : s.lamX;
        float d = next - s.lamX;
        s.lamX = next;
        push(r.fwd * d);
        if (s.ground) s.groundImpulse -= s.fwd * d;  // only a moving ground takes it back
        if (!s.locked) omega -= d * s.radius / s.inertia;
        // Lateral: stop the sideways slide.
        if (s.invLat > 0.0f) {
            const float vLat = dot(sliding(), r.side);
            next = std::clamp(s.lamY - vLat / s.invLat, -s.boundY, s.boundY);
            d = next - s.lamY;
            s.lamY = next;
            push(r.side * d);
            if (s.ground) s.groundImpulse -= s.side * d;
        }
    }
    // Brake, rolling resistance and damping hold the spin towards zero.
    if (!s.locked) {
        const float next = std::clamp(s.lamBrake - omega * s.inertia, -s.boundBrake, s.boundBrake);
        omega += (next - s.lamBrake) / s.inertia;
        s.lamBrake = next;
    }
    spin = omega;
}

}  // namespace

template <int N>
void WheelSolver::solveRows(Step* const* steps) {
    // Each body's motion in SSE registers, like the wheels' rows. It is worked on in
    // locals and stored once: through references the compiler must assume that
    // each wheel's spin written back may be the body's velocity and load
    // everything again after it. The bodies take turns wheel by wheel, each in
    // its own order, so each gets exactly the arithmetic it would get alone.
    Lanes3 v[N], w[N];
    std::size_t wheels = 0;
    for (int c = 0; c < N; ++c) {
        v[c] = Lanes3::of(steps[c]->m.v);
        w[c] = Lanes3::of(steps[c]->m.w);
        wheels = std::max(wheels, steps[c]->states.size());
    }
    for (int it = 0; it < kIterations; ++it) {
        for (std::size_t i = 0; i < wheels; ++i) {
#pragma GCC unroll 4
            for (int c = 0; c < N; ++c) {
                Step& step = *steps[c];
                if (i >= step.states.size()) continue;
                WheelState& s = step.states[i];
                solveWheelRows(s, step.rows[i], s.wheel->omega_, step.dynamic, v[c], w[c], step.invInertia, step.m.invMass);
            }
        }
    }
    for (int c = 0; c < N; ++c) {
        steps[c]->m.v = v[c].vec();
        steps[c]->m.w = w[c].vec();
    }
}

void WheelSolver::writeBack(Step& step) {
    const bool dynamic = step.dynamic;
    if (dynamic) {
        step.rb->setLinearVelocity(toBt(step.m.v));
        step.rb->setAngularVelocity(toBt(step.m.w));
    }
    for (WheelState& s : step.states) {
        WheelCollider& w = *s.wheel;
        if (!std::isfinite(w.omega_)) w.omega_ = 0.0f;
        w.spinAngle_ = std::fmod(w.spinAngle_ + w.omega_ * step.dt, 2.0f * kPi);
        if (!s.grounded) continue;
        if (s.ground && dynamic && glm::dot(s.groundImpulse, s.groundImpulse) > 0.0f) {
            s.ground->applyImpulse(toBt(s.groundImpulse), toBt(s.point) - s.ground->getCenterOfMassPosition());
            s.ground->activate(true);
        }
        WheelHit& hit = w.hit_;
        hit.point = s.point;
        hit.normal = s.normal;
        hit.forwardDir = s.fwd;
        hit.sidewaysDir = s.side;
        hit.force = s.load;
        hit.forwardSlip = s.forwardSlip;
        hit.sidewaysSlip = s.sidewaysSlip;
        hit.collider = s.collider;
    }
}

}  // namespace engine
