/*
 * Judges each tap by its gap to the previous one, so a whole run may outlast the interval.
 */
#include "Levels/TripleTapCounter.h"

bool TripleTapCounter::Tap(float time)
{
    tapCount = time - lastTapTime <= tripleTapInterval ? tapCount + 1 : 1;
    lastTapTime = time;
    if (tapCount >= 3) {
        tapCount = 0;
        return true;
    }
    return false;
}
