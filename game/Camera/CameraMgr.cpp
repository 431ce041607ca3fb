#include "Camera/CameraMgr.h"

#include <algorithm>
#include <string>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>
#include <spdlog/spdlog.h>

#include "Camera/CameraController.h"
#include "Camera/CameraTool.h"
#include "Camera/ViewableCameraArea.h"
#include "UI/Framework/BoardCover.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/world/Camera.h"
#include "Frame/CoDelegator.h"
#include "Frame/Send.h"
#include "Levels/LevelMgr.h"

namespace qc = Quorzy::QZCamera;

namespace {

// Boards up to this playing zoom need no opening zoom.
constexpr float SMALL_BOARD_MAX_SIZE = 12.0f;
constexpr float PEAK_MARGIN = 2.0f;
// While the opening zoom runs the controller is off; this size only waits for the end.
constexpr float ANIMATING_SIZE = 7.0f;
// The level that teaches zooming starts zoomed in.
constexpr int ZOOM_GUIDE_LEVEL = 6;
constexpr float CHALLENGE_SHOW_SECONDS = 2.0f;
// Half a cell of ground between the board and the interface above and below it.
constexpr float BAND_MARGIN = 0.5f;
// Interface covering more than this share of the screen at one edge counts as this much.
constexpr float MAX_COVERED_SHARE = 0.35f;
// A change of the covered share smaller than this (a few pixels) does not move the view.
constexpr float COVER_CHANGE = 0.004f;
constexpr float MAIN_SHOW_SECONDS = 1.0f;

eng::Camera* FindOrCreateMainCamera()
{
    if (eng::Camera* found = eng::Camera::main()) {
        return found;
    }
    eng::GameObject* rig = eng::Prefab::Instantiate(std::string("Prefabs/") + std::string(CameraMgr::CAMERA_TEMPLATE));
    if (!rig) {
        spdlog::error("CameraMgr: no main camera and no template {}", CameraMgr::CAMERA_TEMPLATE);
        return nullptr;
    }
    eng::World::Get().DontDestroyOnLoad(rig);
    eng::Camera* made = eng::Camera::main();
    if (!made) {
        spdlog::error("CameraMgr: template {} holds no main camera", CameraMgr::CAMERA_TEMPLATE);
    }
    return made;
}

}  // namespace

void CameraMgr::Init()
{
    m_camera = FindOrCreateMainCamera();
    m_cameraController = m_camera ? m_camera->gameObject().GetComponent<qc::CameraController>() : nullptr;
    if (qc::CameraController* controller = m_cameraController.Get()) {
        maxView = controller->AreaMaxSize;
        minView = controller->AreaMinSize;
        controller->minGraphicSize = defaultSize;
    } else if (m_camera) {
        spdlog::error("CameraMgr: the main camera has no CameraController");
    }
    InitParam();
    InitMsg();
    CoDelegator::StopCoroutine(m_screenWatch);
    m_screenWatch = CoDelegator::StartCoroutine(WatchScreen(), "CameraMgr.WatchScreen");
}

glm::ivec2 CameraMgr::ScreenSize() const
{
    return m_camera ? m_camera->targetSize() : eng::Platform::ScreenSize();
}

void CameraMgr::InitParam()
{
    const glm::ivec2 screen = ScreenSize();
    const int q = screen.y > 0 ? screen.x / screen.y : 1;
    if (q == 0) {
        offsetX = 0.95f;
        offsetY = 0.75f;
        YUIOffset = 1.5f;
    } else {
        offsetX = 0.9f;
        offsetY = 0.7f;
        YUIOffset = 0.5f;
    }
}

void CameraMgr::InitMsg()
{
    Send::RegisterMsg(SendType::InitCamera, BroadcastCallBack(this, &CameraMgr::InitCamera));
    Send::RegisterMsg(SendType::CameraMove, BroadcastCallBack(this, &CameraMgr::CameraMove));
}

void CameraMgr::ClearMsg()
{
    Send::UnregisterMsg(SendType::InitCamera, BroadcastCallBack(this, &CameraMgr::InitCamera));
    Send::UnregisterMsg(SendType::CameraMove, BroadcastCallBack(this, &CameraMgr::CameraMove));
}

void CameraMgr::Clear()
{
    ClearMsg();
    CoDelegator::StopCoroutine(m_screenWatch);
    m_screenWatch = {};
    m_framed = false;
}

float CameraMgr::WidthFitSize(float x) const
{
    const glm::vec2 screen(ScreenSize());
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    return aspect > 0.0f ? x * WIDTH_FIT / aspect : 0.0f;
}

glm::vec2 CameraMgr::CoveredShares() const
{
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    if (screen.y <= 0.0f) {
        return glm::vec2(0.0f);
    }
    const BoardCover::Bands bands = BoardCover::CoveredBands(screen);
    // However tall the interface, some of the board stays in view.
    return glm::min(glm::vec2(bands.top, bands.bottom) / screen.y, glm::vec2(MAX_COVERED_SHARE));
}

float CameraMgr::WholeBoardSize(float x, float y) const
{
    const glm::vec2 covered = CoveredShares();
    const float free = 1.0f - covered.x - covered.y;
    const float bandFit = covered == glm::vec2(0.0f) ? 0.0f : (y * 0.5f + BAND_MARGIN) / free;
    return std::max({x * offsetX, y * offsetY, WidthFitSize(x), bandFit});
}

float CameraMgr::UIOffsetFor(float size) const
{
    const glm::vec2 covered = CoveredShares();
    if (covered == glm::vec2(0.0f)) {
        return YUIOffset;
    }
    // The view is 2 size high: the free band's middle lies (top - bottom) / 2 of it below the screen's.
    return (covered.x - covered.y) * size;
}

CameraMgr::OpeningPlan CameraMgr::PlanOpening(float x, float y, LevelType levelType) const
{
    OpeningPlan plan;
    plan.small = std::max(x * offsetX, y * offsetY) <= defaultSize;
    plan.whole = WholeBoardSize(x, y);
    if (plan.small) {
        plan.playing = std::max(defaultSize, plan.whole);
    } else if (levelType == LevelType::Challenge || LevelMgr::Instance().CurrentLevel() == ZOOM_GUIDE_LEVEL) {
        plan.playing = defaultSize;
    } else {
        plan.playing = plan.whole;
    }
    return plan;
}

qc::CameraController* CameraMgr::CameraController() const { return m_cameraController.Get(); }

bool CameraMgr::ScenePosOnUI(glm::vec2 mousePosition) const
{
    return qc::CameraTool::ScenePosOnUI(mousePosition);
}

void CameraMgr::SetInputBlocker(eng::GameObject* noinputGo) { m_noinputGo = noinputGo; }

bool CameraMgr::IsOpening() const { return eng::Routines::IsRunning(openingAnimation); }

void CameraMgr::InitCamera(const SendArgs& objs)
{
    const float x = ArgAt(objs, 0).AsFloat();
    const float y = ArgAt(objs, 1).AsFloat();
    const LevelType levelType = ArgAt(objs, 2).AsEnum<LevelType>();
    qc::CameraController* controller = m_cameraController.Get();
    eng::Camera* cam = m_camera.Get();
    if (!controller || !cam) {
        spdlog::error("CameraMgr: InitCamera without a camera controller");
        return;
    }
    const OpeningPlan plan = PlanOpening(x, y, levelType);
    m_uiOffset = UIOffsetFor(plan.playing);
    const glm::vec2 centre = SetBoardRange(x, y);
    controller->SetCameraPos(glm::vec3(centre.x, cam->transform().position().y, centre.y), false);
    m_framed = true;
    m_board = {x, y};
    m_boardType = levelType;
    m_wholeSize = std::max(defaultSize, plan.whole);
    m_covered = CoveredShares();
    CoDelegator::StopCoroutine(openingAnimation);
    openingAnimation = CoDelegator::StartCoroutine(OpeningAnimation(x, y, levelType, plan), "OpeningAnimation");
}

glm::vec2 CameraMgr::SetBoardRange(float x, float y)
{
    const glm::vec2 centre((x - 1.0f) * 0.5f, (y - 1.0f) * 0.5f + m_uiOffset);
    // Both areas become the board, so the permitted area does not change with the zoom.
    for (qc::ViewableCameraArea* area : {maxView.Get(), minView.Get()}) {
        if (area) {
            area->SetRange(centre, x * 0.5f, y * 0.5f);
        }
    }
    return centre;
}

void CameraMgr::CameraMove(const SendArgs& objs)
{
    const glm::vec3 pos = ArgAt(objs, 0).AsVector3();
    if (qc::CameraController* controller = m_cameraController.Get()) {
        controller->SetCameraTargetPos(pos);
    }
}

eng::Routine CameraMgr::OpeningAnimation(float /*x*/, float /*y*/, LevelType levelType, OpeningPlan plan)
{
    tween.Kill();
    eng::Ref<eng::Camera> cam = m_camera;
    eng::Ref<qc::CameraController> controller = m_cameraController;
    if (!cam || !controller) {
        co_return;
    }
    // A small board plays at once at its zoom: 10 where it fits, wider where the screen or the interface ask.
    cam->orthographicSize = plan.small ? plan.playing : defaultSize;
    if (plan.small) {
        controller->maxGraphicSize = std::max(SMALL_BOARD_MAX_SIZE, plan.playing + PEAK_MARGIN);
    }
    co_await eng::NextFrame{};
    if (!cam || !controller) {
        co_return;
    }
    if (plan.small) {
        controller->SetOpenCamera(true, plan.playing);
        openingAnimation = {};
        Send::SendMsg(SendType::PlayBattleBtnAni);
        co_return;
    }

    ShowInputBlocker(true);
    const float peak = plan.whole + PEAK_MARGIN;
    controller->maxGraphicSize = peak;
    controller->SetOpenCamera(false, ANIMATING_SIZE);
    const float finalSize = plan.playing;
    float duration = MAIN_SHOW_SECONDS;
    if (levelType == LevelType::Challenge) {
        controller->maxGraphicSize = challengeMaxSize;
        duration = CHALLENGE_SHOW_SECONDS;
    }
    auto getSize = [cam] { return cam ? cam->orthographicSize : 0.0f; };
    auto setSize = [cam](float size) {
        if (eng::Camera* c = cam.Get()) {
            c->orthographicSize = size;
        }
    };
    tween = eng::Tweens::Sequence()
                .Append(eng::Tweens::To(getSize, setSize, peak, duration).SetEase(eng::Ease::Linear))
                .Append(eng::Tweens::To(getSize, setSize, finalSize, time).SetEase(eng::Ease::Linear))
                .SetTarget(&cam->gameObject());
    co_await eng::WaitWhile([this] { return tween.IsActive(); });

    if (controller) {
        controller->SetOpenCamera(true, finalSize);
    }
    ShowInputBlocker(false);
    openingAnimation = {};
    Send::SendMsg(SendType::PlayBattleBtnAni);
}

eng::Routine CameraMgr::WatchScreen()
{
    glm::ivec2 last = ScreenSize();
    while (true) {
        co_await eng::NextFrame{};
        const glm::ivec2 now = ScreenSize();
        // A banner coming or going moves the band the board is framed in.
        const glm::vec2 shares = m_framed && !IsOpening() ? CoveredShares() : m_covered;
        if (now != last || glm::any(glm::greaterThan(glm::abs(shares - m_covered), glm::vec2(COVER_CHANGE)))) {
            last = now;
            Reframe();
        }
    }
}

void CameraMgr::Reframe()
{
    InitParam();
    qc::CameraController* controller = m_cameraController.Get();
    eng::Camera* cam = m_camera.Get();
    if (!m_framed || !controller || !cam) {
        return;
    }
    if (IsOpening()) {
        // Still showing the board: show it again for the new screen.
        InitCamera({m_board.x, m_board.y, m_boardType});
        return;
    }
    // The same share of the board stays in view: the zoom and its limits scale with the whole-board zoom.
    const float whole = std::max(defaultSize, WholeBoardSize(m_board.x, m_board.y));
    const float k = m_wholeSize > 0.0f ? whole / m_wholeSize : 1.0f;
    m_wholeSize = whole;
    m_covered = CoveredShares();
    controller->maxGraphicSize = std::max(controller->minGraphicSize, controller->maxGraphicSize * k);
    const float size = std::clamp(controller->OrSize() * k, controller->minGraphicSize, controller->maxGraphicSize);
    controller->SetOpenCamera(controller->OpenCameraUpdate, size);
    cam->orthographicSize = size;  // at once: the window has already changed shape
    // The view's centre moves with the board's band.
    const float before = m_uiOffset;
    m_uiOffset = UIOffsetFor(size);
    SetBoardRange(m_board.x, m_board.y);
    const glm::vec3 at = cam->transform().position() + glm::vec3(0.0f, 0.0f, m_uiOffset - before);
    controller->SetCameraPos(at, false);
}

void CameraMgr::ShowInputBlocker(bool show)
{
    if (eng::GameObject* blocker = m_noinputGo.Get()) {
        blocker->SetActive(show);
    }
}
