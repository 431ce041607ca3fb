#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "Data/ObjectPool.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

// A clean world, pool and tweens, and a frame loop at 60 frames a second.
class PointsFixture : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;

    void SetUp() override
    {
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(STEP);
        ObjectPool::Instance().Clear();
        ObjectPool::Instance().Init();
    }
    void TearDown() override
    {
        eng::Tweens::Reset();
        eng::Routines::Reset();
        eng::World::Get().Reset();
        ObjectPool::Instance().Clear();
        eng::Time::SetFixedStep(std::nullopt);
    }

    static void Frame()
    {
        eng::Time::Advance(0.0);
        eng::World& w = eng::World::Get();
        w.RunUpdate();
        eng::Routines::Tick();
        eng::Tweens::Tick();
        w.RunLateUpdate();
        w.FlushDestroyed();
    }
    static void Seconds(double s)
    {
        const int frames = static_cast<int>(s / STEP + 0.5);
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
    }
};

// Collects the log lines written while alive.
class LogLines {
public:
    LogLines() : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256))
    {
        spdlog::default_logger()->sinks().push_back(m_sink);
    }
    ~LogLines()
    {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    bool Contains(const std::string& text) const
    {
        const auto lines = m_sink->last_formatted();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
};
