#pragma once
// Game time, real time, the fixed step and the process-wide time scale.
//
// Inside a fixed-step callback "now" is that step's time and the delta is the
// fixed step; inside a frame callback they are the frame's time and delta. The
// time scale multiplies game time (and so how often fixed steps come) but never
// real time, and it survives scene loads.

#include <cstdint>

namespace engine {

class Time {
public:
    static float time();                 // game seconds (fixed-step time inside fixed steps)
    static float deltaTime();            // game seconds since the last frame (the fixed step inside fixed steps)
    static float unscaledDeltaTime();    // real seconds since the last frame
    static float fixedDeltaTime();       // fixed step length in game seconds (default 0.02)
    static void setFixedDeltaTime(float seconds);
    static float fixedTime();            // game time of the latest fixed step
    static float timeScale();            // 1 = normal speed, 0 = paused
    static void setTimeScale(float scale);
    static float realtimeSinceStartup(); // real seconds, unaffected by the time scale
    static std::uint64_t frameCount();   // frames begun since start-up
    static bool inFixedStep();
    static float maximumDeltaTime();     // cap on one frame's game delta (0.333 s)
    static double exactTime();           // game time of the frame, in double precision
    static double exactFixedTime();      // time of the latest fixed step, in double precision

    // Used by the frame loop only.
    static void beginFrame(float unscaledDelta);  // advances real and game time
    static void beginFixedStep();                  // advances fixed time by one step
    static void endFixedStep();
    static void reset();                           // back to start-up values (tests)
    // Sets game time and the latest fixed step's time: a replay of a run that began
    // with the clock elsewhere starts where that run's clock stood.
    static void startAt(double gameTime, double fixedTime);
};

}  // namespace engine
