#pragma once

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "Data/LocalSave.h"
#include "Frame/Send.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "support/BusListener.h"
#include "support/LogCapture.h"

// Lines of a capture that are exactly "<level> <message>".
inline int CountLines(const LogCapture& log, std::string_view line)
{
    std::istringstream lines(log.Text());
    int count = 0;
    for (std::string l; std::getline(lines, l);) {
        count += l == line ? 1 : 0;
    }
    return count;
}

// An empty store, an empty world, time at zero and no haptic device: every test starts from a first run.
class MetaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocalSave::DeleteAll();
        eng::World::Get().Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(std::nullopt);
        eng::Haptics::SetUseDevices(false);
        eng::Haptics::ClearRecorded();
    }

    void TearDown() override
    {
        eng::World::Get().Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(std::nullopt);
        LocalSave::DeleteAll();
    }

    // One frame of exactly this many seconds.
    static void Advance(double seconds)
    {
        eng::Time::SetFixedStep(seconds);
        eng::Time::Advance(0.0);
    }
};
