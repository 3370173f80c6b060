/*
 * Keeps one process-wide clock that the static Time functions read and advance. beginFrame() adds
 * to real time and to scaled, capped game time; beginFixedStep() adds one fixed step and makes
 * time() and deltaTime() answer with fixed values until endFixedStep() switches them back.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct Clock {
    // Running totals are doubles, so small deltas still add up exactly enough late in a long run;
    // the float getters round only on the way out.
    double gameTime = 0;
    double fixedTime = 0;
    double realTime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float fixedDelta = 0.02f;
    float scale = 1;
    std::uint64_t frames = 0;
    bool inFixed = false;
};
Clock g_clock;
constexpr float kMaximumDelta = 0.3333333f;
}  // namespace

float Time::time() { return static_cast<float>(g_clock.inFixed ? g_clock.fixedTime : g_clock.gameTime); }
float Time::deltaTime() { return g_clock.inFixed ? g_clock.fixedDelta : g_clock.delta; }
float Time::unscaledDeltaTime() { return g_clock.unscaledDelta; }
float Time::fixedDeltaTime() { return g_clock.fixedDelta; }
void Time::setFixedDeltaTime(float seconds) {
    // A zero or negative step would make the fixed-step loop spin forever.
    if (std::isfinite(seconds) && seconds >= 0.0001f) g_clock.fixedDelta = seconds;
}
float Time::fixedTime() { return static_cast<float>(g_clock.fixedTime); }
float Time::timeScale() { return g_clock.scale; }
void Time::setTimeScale(float scale) {
    // std::clamp would let NaN through, so non-finite scales are ignored and the old scale stays.
    if (std::isfinite(scale)) g_clock.scale = std::clamp(scale, 0.0f, 100.0f);
}
float Time::realtimeSinceStartup() { return static_cast<float>(g_clock.realTime); }
std::uint64_t Time::frameCount() { return g_clock.frames; }
bool Time::inFixedStep() { return g_clock.inFixed; }
float Time::maximumDeltaTime() { return kMaximumDelta; }
double Time::exactTime() { return g_clock.gameTime; }
double Time::exactFixedTime() { return g_clock.fixedTime; }

void Time::beginFrame(float unscaledDelta) {
    // A bad delta counts as zero: the frame is still counted, but no total moves back or turns
    // into NaN.
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0) unscaledDelta = 0;
    ++g_clock.frames;
    g_clock.unscaledDelta = unscaledDelta;
    g_clock.realTime += unscaledDelta;
    // The cap comes after scaling and limits game time only: a 0.5 s frame at scale 1 adds 0.5 to
    // realTime but 0.3333333 to gameTime.
    g_clock.delta = std::min(unscaledDelta * g_clock.scale, kMaximumDelta);
    g_clock.gameTime += g_clock.delta;
}

void Time::beginFixedStep() {
    g_clock.inFixed = true;
    g_clock.fixedTime += g_clock.fixedDelta;
}

void Time::endFixedStep() { g_clock.inFixed = false; }

void Time::reset() { g_clock = Clock{}; }

void Time::startAt(double gameTime, double fixedTime) {
    // A refused pair leaves both times as they were; equal times are accepted.
    if (!std::isfinite(gameTime) || !std::isfinite(fixedTime) || fixedTime > gameTime) return;
    g_clock.gameTime = gameTime;
    g_clock.fixedTime = fixedTime;
}

}  // namespace engine
