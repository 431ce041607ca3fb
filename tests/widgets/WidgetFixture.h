#pragma once

#include "engine/app/App.h"

#include <optional>

#include "../ui/UIFixture.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace widgettest {

// The UI test world, plus frames of a chosen length.
class WidgetTest : public uitest::UITest {
protected:
    // Frames of `step` seconds each until `seconds` have passed.
    static void Run(double seconds, double step = 1.0 / 60.0)
    {
        eng::Time::SetFixedStep(step);
        const int frames = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) {
            eng::Time::Advance(0.0);
            eng::App::Simulate();
            eng::World::Get().FlushDestroyed();
        }
        eng::Time::SetFixedStep(1.0 / 60.0);
    }
};

}  // namespace widgettest
