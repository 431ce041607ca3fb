/*
 * Gives the board tests a clean set of engine singletons and a frame loop they turn by hand. SetUp
 * resets world, routines, tweens and clock before it refills the pool, and TearDown clears them
 * again and removes the fixed step. A derived SetUp must call this one first.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Data/ObjectPool.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "support/LogCapture.h"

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
        // The clock moves first so that updates, routines and tweens see the new time, and
        // destroyed objects are flushed once the late updates have run.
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
        // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 frames.
        const int frames = static_cast<int>(s / STEP + 0.5);
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
    }
};
