/*
 * Gives each test an empty world and, on request, a headless screen with a data folder of its own.
 * SetUp() and TearDown() both reset the world. Start() must come before anything that draws or
 * asks for Dir(), and its screen and folder last until TearDown().
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/world/Camera.h"
#include "support/TempFolder.h"

// A fresh world per test; Start() adds a headless screen for tests that draw.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override { eng::World::Get().Reset(); }

    void TearDown() override
    {
        // Objects go first, while the platform they may use is still up. The folder goes last,
        // after the platform that was given a path inside it.
        eng::World::Get().Reset();
        if (m_started) {
            eng::Platform::Shutdown();
            m_dir.reset();
        }
    }

    void Start(int width, int height)
    {
        m_dir.emplace("world");
        eng::PlatformOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.dataDir = *m_dir / "data";
        // A failed ASSERT leaves only this function, so m_started stays false and TearDown() skips
        // the shutdown.
        ASSERT_TRUE(eng::Platform::Init(options));
        m_started = true;
    }

    // A camera straight above (x, z), looking down, showing orthoSize world units above and below the centre.
    static eng::Camera* TopDownCamera(glm::vec3 position, float orthoSize, glm::ivec2 target = {0, 0})
    {
        eng::GameObject* go = eng::GameObject::Create("Main Camera");
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
        auto* camera = go->AddComponent<eng::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = orthoSize;
        // Without a width above 0 the camera's own target size is left alone.
        if (target.x > 0) {
            camera->SetTargetSize(target);
        }
        return camera;
    }

    const std::filesystem::path& Dir() const { return m_dir->Path(); }

private:
    std::optional<TempFolder> m_dir;
    bool m_started = false;
};

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}
