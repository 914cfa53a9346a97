// The frame clock: game time, real time since start, frame delta and time
// since the main screen loaded. One clock for the whole process, advanced once
// per frame by the frame loop.
//
// Two modes: real time (the SDL window) and fixed step (tests and the driver,
// 1/60 s per frame, so every run sees the same times).
#pragma once

#include <cstdint>

namespace Platform {

class Time {
public:
    // Game-time duration of the current frame in seconds (scaled by timeScale).
    static float deltaTime();
    // Real duration of the current frame in seconds (ignores timeScale).
    static float unscaledDeltaTime();
    // Game time since start, in seconds, at the start of the current frame.
    static double time();
    // Real seconds since start. In fixed-step mode this advances by the step too,
    // so driver runs are deterministic.
    static double realtimeSinceStartup();
    // Game seconds since MarkMainScreenLoaded (or since start before that).
    static double timeSinceLevelLoad();
    // Game time that passed before this frame while the loop slept with
    // nothing to do (not part of deltaTime); 0 on most frames.
    static double idleTime();
    // Number of frames begun since start; the first frame is frame 1.
    static int64_t frameCount();

    static float timeScale();
    static void SetTimeScale(float scale);
};

// Driven by the frame loop and by the backends; game code only reads Time.
class FrameClock {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;

    // Called before the first frame, real time restarts at zero.
    static void UseFixedStep(double step = kFixedStep);
    static void UseRealTime();
    static bool IsFixedStep();

    // Starts a new frame: advances time by the step (fixed) or by the real time
    // passed since the last frame (real, clamped to a sane maximum).
    static void BeginFrame();
    // Real time that the loop slept through with nothing to do: game time
    // moves on by it (as if frames without work had run) without it being
    // the next frame's delta, so that frame's animations start smoothly.
    static void PassIdleTime(double seconds);
    static void MarkMainScreenLoaded();

    // Back to time zero, frame zero, real-time mode; for tests.
    static void Reset();
};

} // namespace Platform
