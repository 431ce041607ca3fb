#pragma once

// Counts taps into runs: a tap at most `interval` seconds after the last counted one adds to the run, a later
// one starts a new run; the third tap of a run completes it and the count starts again.
class TripleTapCounter {
public:
    explicit TripleTapCounter(float interval) : tripleTapInterval(interval) {}

    // A tap at this time (unscaled seconds); true when it is the third of its run.
    bool Tap(float time);

    int TapCount() const { return tapCount; }

    float tripleTapInterval;
    float lastTapTime = -10.0f;
    int tapCount = 0;
};
