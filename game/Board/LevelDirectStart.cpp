/*
 * Puts one requested level on the board by way of a temporary component. Request creates the host
 * object and raises the pending count; Start lowers it, listens for the camera message, finds or
 * refuses the level and hands it to ScreenFlow. When no battle camera exists, the camera message
 * is answered with a view that fits the whole grid. OnDestroy undoes whatever Start did or never
 * got to do.
 */
#include "Board/LevelDirectStart.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Camera/CameraMgr.h"
#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/world/Camera.h"
#include "engine/world/WorldRenderer.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "UI/Screens/ScreenFlow.h"

ENG_REGISTER_COMPONENT(LevelDirectStart)

namespace {

constexpr float CAMERA_HEIGHT = 30.0f;
constexpr float FRAME_MARGIN = 1.0f;

}  // namespace

void LevelDirectStart::Request(LevelType type, std::int32_t number)
{
    eng::GameObject* host = eng::GameObject::Create("LevelDirectStart");
    auto* start = host->AddComponent<LevelDirectStart>();
    // Start reads these two fields, so they are filled in as soon as the component exists.
    start->levelType = type;
    start->level = number;
    ++s_pending;
}

void LevelDirectStart::Start()
{
    m_started = true;
    --s_pending;
    // Registered before ScreenFlow::Play below, so a camera message sent during that call is
    // heard.
    Send::RegisterMsg(SendType::InitCamera, {this, &LevelDirectStart::OnInitCamera});
    m_listening = true;
    LevelInfo* info = nullptr;
    if (levelType == LevelType::Main) {
        LevelMgr& levels = LevelMgr::Instance();
        // Lives to the end of this branch and so spans both the level change and the unlock.
        const eng::Prefs::Transaction step;
        if (levels.CurrentLevel() != level) {
            levels.SetCurrentLevel(level);
        }
        levels.UnlockLevel(level);
        info = &GeckoMgr::Instance().GetLevelInfo(level);
    } else {
        info = &GeckoMgr::Instance().GetChallengeLevelInfo(level);
        // The calendar's rules hold here too: what it would not start is refused.
        const std::optional<ChallengeMgr::Date> date = ChallengeMgr::DateOfCode(level);
        const std::optional<std::string> refusal =
            date ? ChallengeMgr::Instance().WhyNotStartable(date->year, date->month, date->day, info->Pass(),
                                                             LevelMgr::Instance().CurrentLevel())
                 : std::optional<std::string>("that is not a calendar day");
        if (refusal) {
            spdlog::error("The challenge day cannot be started: {}", *refusal);
            std::fprintf(stderr, "gecko-getaway: --challenge: %s\n", refusal->c_str());
            eng::App::RequestQuit(2);
            return;
        }
    }
    spdlog::info("Starting {} level {} on the board", ToString(levelType), level);
    ScreenFlow::Play(*info);
}

void LevelDirectStart::Update()
{
    // Until the world pass is part of the frame by default, a board shown this way still gets drawn.
    if (++m_frames == 2 && eng::WorldRenderer::passCount() == 0) {
        eng::WorldRenderer::Install();
    }
}

void LevelDirectStart::OnDestroy()
{
    // Destroyed before Start ran: the count is lowered here, or Pending would stay true for good.
    if (!m_started) {
        m_started = true;
        --s_pending;
    }
    if (m_listening) {
        Send::UnregisterMsg(SendType::InitCamera, {this, &LevelDirectStart::OnInitCamera});
        m_listening = false;
    }
}

void LevelDirectStart::OnInitCamera(const SendArgs& objs)
{
    if (CameraMgr::Instance().CameraController()) {
        return;  // the battle camera frames the board
    }
    const float x = ArgAt(objs, 0).AsFloat();
    const float y = ArgAt(objs, 1).AsFloat();
    eng::Camera* camera = eng::Camera::main();
    if (!camera) {
        eng::GameObject* go = eng::GameObject::Create("Main Camera");
        camera = go->AddComponent<eng::Camera>();
        camera->tag = "MainCamera";
    }
    camera->orthographic = true;
    // Centres on cells that start at 0: a 10 x 20 grid gives x 4.5 and z 9.5.
    camera->transform().SetPosition({(x - 1.0f) * 0.5f, CAMERA_HEIGHT, (y - 1.0f) * 0.5f});
    camera->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    const float aspect = std::max(camera->aspect(), 0.01f);
    // Half the view height, the larger of two fits. For 10 x 20 at aspect 0.5, the height needs 11
    // and the width 6 / 0.5 = 12, so 12 is used.
    camera->orthographicSize = std::max(y * 0.5f + FRAME_MARGIN, (x * 0.5f + FRAME_MARGIN) / aspect);
}
