/*
 * Gives window tests a private assets folder, a shared log of hook calls and a fixture that starts
 * from an empty world. PrepareAssets has to run before the window templates are looked up, because
 * it redirects GECKO_ASSETS. WindowTest then clears the engine's global state around each test and
 * steps frames by hand with Run.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "support/TempFolder.h"

namespace wintest {

// What the probe windows' hooks saw, in order ("A.OnPreOpen", "B.OnClose", ...).
inline std::vector<std::string>& Log()
{
    // A static inside an inline function is one object for the whole program and is built at first
    // use.
    static std::vector<std::string> log;
    return log;
}

// An assets folder of our own: the shipped one seen through links, plus test window templates under ui/.
inline void PrepareAssets(const std::vector<std::pair<std::string, nlohmann::json>>& windows)
{
    namespace fs = std::filesystem;
    // Works once per process: a later call returns at once and its windows are not written.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const char* env = std::getenv("GECKO_ASSETS");
    // Made absolute because a relative link target would be resolved from the folder that holds
    // the link.
    const fs::path source = fs::absolute(env ? env : "assets");
    const fs::path root = TempFolder::ProcessRoot() / "windows";
    fs::remove_all(root);
    fs::create_directories(root / "ui");
    for (const auto& entry : fs::directory_iterator(source)) {
        // ui is left out here and made as a real folder, so that templates can be added beside the
        // linked ones.
        if (entry.path().filename() != "ui") {
            fs::create_symlink(entry.path(), root / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(source / "ui")) {
        fs::create_symlink(entry.path(), root / "ui" / entry.path().filename());
    }
    for (const auto& [name, doc] : windows) {
        // A name must not match a linked template, since writing through a link changes its
        // target.
        std::ofstream(root / "ui" / ("Win_" + name + ".json")) << doc.dump(1);
    }
    ::setenv("GECKO_ASSETS", root.string().c_str(), 1);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        eng::Time::SetFixedStep(1.0 / 60.0);
        eng::Canvas::SetScreenSizeOverride(glm::vec2(750.0f, 1334.0f));
        // The source captures the fixture, so TearDown has to take it away before the fixture is
        // gone.
        MaskWindow::SetLoadingSource([this] { return boardLoading; });
        Log().clear();
    }
    void TearDown() override
    {
        Reset();
        MaskWindow::SetLoadingSource(nullptr);
        eng::Time::SetFixedStep(std::nullopt);
        eng::Canvas::SetScreenSizeOverride(std::nullopt);
    }
    static void Reset()
    {
        // Windows are dropped before the world that holds their objects is reset. Being static,
        // this can also be called in the middle of a test.
        WindowMgr::Instance().Clear();
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::World::Get().Reset();
        eng::Time::Reset();
        eng::Input::Reset();
    }
    // Frames as the loop runs them, for about `seconds` of game time.
    static void Run(double seconds)
    {
        // Adding 0.5 rounds to the nearest frame, so 0.1 s gives 6 frames even if the product
        // falls just below 6.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            eng::Time::Advance(0.0);
            eng::App::Simulate();
            eng::World::Get().FlushDestroyed();
        }
    }

    // What MaskWindow is told when it asks whether a level is still loading; tests switch it by
    // hand.
    bool boardLoading = false;
};

}  // namespace wintest
