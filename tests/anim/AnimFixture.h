/*
 * Gives the animation tests a world that advances without a window, at exactly 1/60 s a frame.
 * Set-up and tear-down clear the routines, tweens, world and clock, which are global, so no state
 * passes between tests. Log output goes to a string that a test can search.
 */
#pragma once

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "engine/anim/Routine.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace animtest {

class Host : public eng::Component {};

// Headless frames at a fixed 60 Hz, in the order the frame loop runs its phases.
class AnimTest : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;

    void SetUp() override
    {
        ResetAll();
        eng::Time::SetFixedStep(STEP);
        m_previousLogger = spdlog::default_logger();
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_log);
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("anim-test", sink));
    }

    void TearDown() override
    {
        ResetAll();
        eng::Time::SetFixedStep(std::nullopt);
        // The test logger's sink writes into m_log, so the old logger has to be back in place
        // before the fixture is destroyed.
        spdlog::set_default_logger(m_previousLogger);
    }

    static void ResetAll()
    {
        // Keeps the fixed step, so a test may call this between cases and still count 60 frames to
        // a second, starting again from frame 0.
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::World::Get().Reset();
        eng::Time::Reset();
    }

    static void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            eng::Time::Advance(0.0);
            eng::App::Simulate();
            eng::World::Get().FlushDestroyed();
        }
    }

    static Host& MakeHost(const std::string& name = "Host")
    {
        return *eng::GameObject::Create(name)->AddComponent<Host>();
    }

    std::string LogText() const { return m_log.str(); }

private:
    std::ostringstream m_log;
    std::shared_ptr<spdlog::logger> m_previousLogger;
};

}  // namespace animtest
