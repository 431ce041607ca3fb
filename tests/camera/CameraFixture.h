/*
 * Gives the camera tests a headless platform and a frame loop they step by hand. A test starts
 * with an empty world, acts, and then calls Frame, Frames or Seconds; nothing moves between those
 * calls. Time goes forward by a fixed step, so results do not depend on the speed of the machine.
 * The world, input, clock and tweens are global, which is why they are reset when the screen
 * starts and mostly again when it stops.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Camera/CameraController.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/world/Camera.h"
#include "Frame/Send.h"
#include "Levels/LevelMgr.h"
#include "support/TempFolder.h"

// A headless screen (portrait 750x1334 unless told), a clean world and a frame loop at 60 frames a second.
class CameraFixture : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;

    void SetUp() override { StartScreen(750, 1334); }

    void TearDown() override
    {
        // The fixed step is global too, so it is taken away for tests that run later in the same
        // program.
        StopScreen();
        eng::Time::SetFixedStep(std::nullopt);
    }

    void StartScreen(int width, int height)
    {
        m_dir.emplace("camera");
        eng::PlatformOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.dataDir = *m_dir / "data";
        // A failed ASSERT leaves only this function, so the resets below are skipped while the
        // caller carries on.
        ASSERT_TRUE(eng::Platform::Init(options));
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(STEP);
        eng::Input::Reset();
    }

    void StopScreen()
    {
        // Routines and tweens go before the world, since they may still point at its objects. The
        // folder goes last, after the platform that was given a path inside it.
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::World::Get().Reset();
        eng::Input::Reset();
        eng::Platform::Shutdown();
        m_dir.reset();
    }

    // One frame as the game's loop runs it.
    static void Frame()
    {
        // The fixed step decides how far the clock goes, so the elapsed time passed here can be
        // zero.
        eng::Time::Advance(0.0);
        eng::Input::BeginFrame();
        eng::FrameEvents events;
        eng::Platform::PumpEvents(events);
        eng::World& w = eng::World::Get();
        w.TickSceneLoads();
        w.RunUpdate();
        // Routines and tweens run between the two updates, so late updates see the positions and
        // sizes of this same frame.
        eng::Routines::Tick();
        eng::Tweens::Tick();
        w.RunLateUpdate();
        w.FlushDestroyed();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    // Adding 0.5 rounds to the nearest frame: 0.75 seconds are 45 frames, even if the division
    // comes out slightly below 45.
    static void Seconds(double s) { Frames(static_cast<int>(s / STEP + 0.5)); }

    // The shipped camera rig, its controller looking down from above (x, z).
    static Quorzy::QZCamera::CameraController& MakeRig(glm::vec2 at = {4.5f, 6.0f})
    {
        eng::GameObject* rig = eng::Prefab::Instantiate("Prefabs/Scene/MainCamera");
        EXPECT_NE(rig, nullptr);
        eng::Camera* camera = eng::Camera::main();
        EXPECT_NE(camera, nullptr);
        // The second part of `at` is the world's z; the height is always 40.
        camera->transform().SetPosition({at.x, 40.0f, at.y});
        auto* controller = camera->gameObject().GetComponent<Quorzy::QZCamera::CameraController>();
        EXPECT_NE(controller, nullptr);
        // The controller eases toward targetPos, so without this the camera would drift away from
        // where it was just put.
        controller->targetPos = camera->transform().position();
        return *controller;
    }

    static void SetLevel(int level)
    {
        // Asks for a change only when the level differs, so repeated calls do not set off a level
        // change again.
        if (LevelMgr::Instance().CurrentLevel() != level) {
            LevelMgr::Instance().SetCurrentLevel(level);
        }
    }

    // Pixels of the screen (bottom-left origin) where a ground point shows.
    static glm::vec2 ScreenOf(const glm::vec3& world)
    {
        return glm::vec2(eng::Camera::main()->WorldToScreenPoint(world));
    }

private:
    // Optional so that a test can stop the screen and start another, each with a fresh folder.
    std::optional<TempFolder> m_dir;
};

// Counts one message of the bus while alive.
class MessageCount {
public:
    explicit MessageCount(SendType type) : m_type(type)
    {
        Send::RegisterMsg(type, BroadcastCallBack(this, &MessageCount::On));
    }
    // The callback is built again from the same object and method, which is how the bus finds the
    // one to remove.
    ~MessageCount() { Send::UnregisterMsg(m_type, BroadcastCallBack(this, &MessageCount::On)); }
    // The bus holds this object's address, so a copy would unregister a callback that was never
    // registered.
    MessageCount(const MessageCount&) = delete;
    MessageCount& operator=(const MessageCount&) = delete;
    void On(const SendArgs& /*objs*/) { ++count; }
    int count = 0;

private:
    SendType m_type;
};

// Compares the ground position only: expected.y stands for the world's z, and the height is
// ignored.
inline void ExpectGround(glm::vec3 actual, glm::vec2 expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.z, expected.y, tolerance) << what << " z";
}
