/*
 * Puts cars through three simulated road tests and prints the results as a text table. For each
 * name measureFigures runs acceleration, braking and skidpad in turn; each starts its own
 * TestDrive, so no speed or position carries over. The runs share one CarFigures, which they fill
 * in, and a running total of simulated seconds that is set against processor time at the end. A
 * run that cannot start returns false with the error set, and that ends the whole measurement.
 */
#include "app/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/test_drive.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/math/math.h"
#include "foundation/settings.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace app {

namespace {

// 100 km/h in metres per second, about 27.8, since CurrentSpeed is compared in that unit.
constexpr float k100 = 100.0f / 3.6f;
constexpr float kSkidpadRadius = 40.0f;

// The wheels' suspension loads added up, over the car's weight.
float loadOverWeight(vehicle::CarController& car) {
    // A car without a body or mass yields 0 here, which avoids dividing by zero below.
    const float weight = car.RB() ? car.RB()->mass() * 9.81f : 0.0f;
    if (weight <= 0) return 0;
    float sum = 0;
    for (const auto& w : car.Wheels)
        if (w && w->IsGrounded()) sum += w->GetHit().force;
    return sum / weight;
}

float yawOf(const vehicle::CarController& car) {
    const glm::vec3 f = car.transform().forward();
    // Degrees around the vertical axis: 0 along +z, 90 along +x.
    return std::atan2(f.x, f.z) * 57.2957795f;
}

bool accelerationRun(const std::string& name, CarFigures& fig, double& simulated, std::string& error) {
    TestDrive d;
    if (!d.start(name, error)) return false;
    fig.car = d.car().VehicleName;
    constexpr int kLoadSteps = 50;  // one second
    float loads[kLoadSteps] = {};
    int steps = 0;
    const float best = d.runFlatOut([&](double t) {
        // The array is a ring: step 50 overwrites slot 0, so after the run it holds just the last
        // 50 loads, those around the end of the run.
        loads[steps++ % kLoadSteps] = loadOverWeight(d.car());
        if (t <= 40.0) fig.launch.push_back({static_cast<float>(t), d.car().CurrentSpeed() * 3.6f, d.car().EngineRPM()});
        // A negative zeroTo100 means "not reached yet", so only the first crossing is stored.
        if (fig.zeroTo100 < 0 && d.car().CurrentSpeed() >= k100) fig.zeroTo100 = t;
    });
    fig.topSpeed = best * 3.6;
    // A run shorter than the ring averages just the slots that were written.
    const int counted = std::min(steps, kLoadSteps);
    double loadSum = 0;
    for (int i = 0; i < counted; ++i) loadSum += loads[i];
    fig.topSpeedLoad = counted > 0 ? loadSum / counted : 0;
    simulated += d.simulated();
    return true;
}

bool brakingRun(const std::string& name, CarFigures& fig, double& simulated, std::string& error) {
    TestDrive d;
    if (!d.start(name, error)) return false;
    d.input().acceleration = 1;
    double t = 0;
    // Goes 1 m/s past the mark so that coasting can bring the speed back down through it. The time
    // limit ends the loop for a car that cannot get there.
    while (d.car().CurrentSpeed() < k100 + 1.0f && t < 60) {
        d.holdLine();
        d.step();
        t += kStep;
    }
    // Coast to exactly 100 km/h, then full brake with the wheel held straight.
    d.input().acceleration = 0;
    while (d.car().CurrentSpeed() > k100 && t < 70) {
        d.holdLine();
        d.step();
        t += kStep;
    }
    const glm::vec3 from = d.car().transform().position();
    const float yaw0 = yawOf(d.car());
    // Threshold braking, as a test driver does in a car without anti-lock
    // brakes: squeeze the pedal while the tyres grip, ease off as they start to lock.
    float pedal = 0.6f;
    d.input().horizontal = 0;
    const double braking0 = t;
    float lastSpeed = d.car().CurrentSpeed();
    while (d.car().CurrentSpeed() > 0.2f && t < 90) {
        float slip = 0;
        // The worst wheel decides, as one pedal serves them all.
        for (const auto& w : d.car().Wheels)
            if (w) slip = std::max(slip, std::fabs(w->GetHit().forwardSlip));
        // Works as a small controller run once per step: from 0.60, a slip of 0.05 raises the
        // pedal to 0.64, while a slip of 0.20 lowers it to 0.54. Easing off is quicker than
        // squeezing, so a locking wheel is released promptly.
        pedal = std::clamp(pedal + (slip < 0.11f ? 0.04f : -0.06f), 0.0f, 1.0f);
        d.input().brakeReverse = pedal;
        d.step();
        t += kStep;
        const float speed = d.car().CurrentSpeed();
        // The third value is the deceleration in g, from the speed lost during this one step.
        fig.braking.push_back({static_cast<float>(t - braking0), speed * 3.6f, (lastSpeed - speed) / kStep / 9.81f});
        lastSpeed = speed;
    }
    const glm::vec3 to = d.car().transform().position();
    fig.brakingDistance = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
    // The yaw jumps between 180 and -180 degrees, so the two headings go through deltaAngle
    // instead of a plain subtraction.
    fig.brakingHeading = std::fabs(engine::deltaAngle(yaw0, yawOf(d.car())));
    simulated += d.simulated();
    return true;
}

bool skidpadRun(const std::string& name, CarFigures& fig, double& simulated, std::string& error) {
    TestDrive d;
    if (!d.start(name, error)) return false;
    engine::SceneObject* pad = d.scene().find("Skidpad");
    if (!pad) {
        error = "the proving ground has no \"Skidpad\"";
        return false;
    }
    const glm::vec3 centre = pad->transform().position();
    // On the circle's east side, heading north: the circle turns left.
    auto& tr = d.car().transform();
    // glm::quat takes w first, so this is the identity rotation. The velocities are cleared next,
    // so that the moved car starts from rest.
    tr.setPositionAndRotation(centre + glm::vec3(kSkidpadRadius, 0.3f, 0), glm::quat(1, 0, 0, 0));
    d.car().RB()->setVelocity(glm::vec3(0.0f));
    d.car().RB()->setAngularVelocity(glm::vec3(0.0f));
    float target = 6.0f;
    float heldSpeed = 0;
    double t = 0, heldFor = 0;
    int sampled = 0;
    while (t < 240) {
        const glm::vec3 p = tr.position();
        const glm::vec2 radial(p.x - centre.x, p.z - centre.z);
        const float r = glm::length(radial);
        // Aim at a point 10 m further round the circle.
        const float phi = std::atan2(radial.y, radial.x) + 10.0f / kSkidpadRadius;
        // 10 m on a 40 m circle is 0.25 rad. With the centre at the origin and the car at (40, 0),
        // the aim point is about (38.8, 9.9). Using the angle but not the car's own radius draws a
        // car that has drifted back to the circle.
        d.steerToward(centre + glm::vec3(std::cos(phi) * kSkidpadRadius, 0, std::sin(phi) * kSkidpadRadius));
        d.holdSpeed(target);
        d.step();
        t += kStep;
        const float v = d.car().CurrentSpeed();
        // Every fifth step is enough for the plot; the floor of 1 m keeps the division sound near
        // the centre.
        if (++sampled % 5 == 0) fig.skidpad.push_back({static_cast<float>(t), v * v / std::max(r, 1.0f) / 9.81f, r - kSkidpadRadius});
        // Time counts only while both radius and speed are on target. Missing the speed alone
        // pauses the count, whereas leaving the 2 m band resets it.
        if (std::fabs(r - kSkidpadRadius) < 2.0f && std::fabs(v - target) < 0.6f) {
            heldFor += kStep;
            if (heldFor > 3.0) {
                // Lateral acceleration is v²/r: 20 m/s at 40 m gives 10 m/s², or about 1.02 g once
                // divided by 9.81.
                heldSpeed = std::max(heldSpeed, v * v / r);
                target += 0.25f;  // held for 3 s: try a little faster
                heldFor = 0;
            }
        } else if (std::fabs(r - kSkidpadRadius) >= 2.0f) {
            heldFor = 0;
            // Only running outwards ends the test, and not in the first 20 s, while the car is
            // still settling on the circle. The best acceleration held so far remains the result.
            if (t > 20 && r > kSkidpadRadius + 8.0f) break;  // ran wide for good
        }
    }
    fig.skidpadG = heldSpeed / 9.81;
    simulated += d.simulated();
    return true;
}

}  // namespace

bool measureFigures(const std::string& car, std::vector<CarFigures>& out, std::string& error) {
    std::vector<std::string> names;
    if (!car.empty()) {
        names.push_back(car);
    } else {
        if (auto* gs = foundation::B::GameSettings())
            for (const auto& v : gs->AvailableVehicles)
                if (v)
                    if (auto* c = v->getComponent<vehicle::CarController>()) names.push_back(c->VehicleName);
        if (names.empty()) {
            error = "the game settings list no cars";
            return false;
        }
    }
    engine::LogCapture quiet(true);  // the runs' own messages are not figures
    for (const auto& name : names) {
        CarFigures fig;
        double simulated = 0;
        const std::clock_t c0 = std::clock();
        // The first failure skips the remaining runs and cars. Figures of cars already finished
        // stay in `out`; the current car's are dropped.
        if (!accelerationRun(name, fig, simulated, error) || !brakingRun(name, fig, simulated, error) ||
            !skidpadRun(name, fig, simulated, error))
            return false;
        const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        fig.simPerCpuSecond = cpu > 0 ? simulated / cpu : 0;
        out.push_back(fig);
    }
    return true;
}

std::string formatFigures(const std::vector<CarFigures>& figures) {
    std::string s = "car          0-100 km/h   100-0 km/h          top speed (load/weight)   skidpad   sim s / CPU s\n";
    char line[256];
    for (const auto& f : figures) {
        char zero[32];
        // A time still negative means the car did not reach 100 km/h, so a word is printed in its
        // place.
        if (f.zeroTo100 >= 0) std::snprintf(zero, sizeof zero, "%6.2f s", f.zeroTo100);
        else std::snprintf(zero, sizeof zero, "%8s", "never");
        // snprintf cuts off at the buffer's size, so a very long car name shortens the row instead
        // of overrunning it.
        std::snprintf(line, sizeof line, "%-12s %10s   %6.1f m (%.1f deg)  %6.1f km/h (%.3f)        %5.2f g   %8.1f\n",
                      f.car.c_str(), zero, f.brakingDistance, f.brakingHeading, f.topSpeed, f.topSpeedLoad, f.skidpadG,
                      f.simPerCpuSecond);
        s += line;
    }
    return s;
}

}  // namespace app
