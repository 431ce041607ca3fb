#include "Camera/CameraMgr.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "Camera/CameraController.h"
#include "Camera/CameraTool.h"
#include "Camera/ViewableCameraArea.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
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

float CameraMgr::WholeBoardSize(float x, float y) const
{
    return std::max({x * offsetX, y * offsetY, WidthFitSize(x)});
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
    const glm::vec2 centre = SetBoardRange(x, y);
    controller->SetCameraPos(glm::vec3(centre.x, cam->transform().position().y, centre.y), false);
    m_framed = true;
    m_board = {x, y};
    m_boardType = levelType;
    m_wholeSize = std::max(defaultSize, WholeBoardSize(x, y));
    CoDelegator::StopCoroutine(openingAnimation);
    openingAnimation = CoDelegator::StartCoroutine(OpeningAnimation(x, y, levelType), "OpeningAnimation");
}

glm::vec2 CameraMgr::SetBoardRange(float x, float y)
{
    const glm::vec2 centre((x - 1.0f) * 0.5f, (y - 1.0f) * 0.5f + YUIOffset);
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

eng::Routine CameraMgr::OpeningAnimation(float x, float y, LevelType levelType)
{
    tween.Kill();
    eng::Ref<eng::Camera> cam = m_camera;
    eng::Ref<qc::CameraController> controller = m_cameraController;
    if (!cam || !controller) {
        co_return;
    }
    float target = x * offsetX;
    cam->orthographicSize = defaultSize;
    if (offsetY * y > target) {
        target = offsetY * y;
    }
    const bool small = target <= defaultSize;
    // The factors assume a 9:16 screen: on a narrower one the board's width decides, so no column is cut off.
    target = WholeBoardSize(x, y);
    const float smallSize = std::max(defaultSize, target);
    if (small) {
        cam->orthographicSize = smallSize;
        controller->maxGraphicSize = std::max(SMALL_BOARD_MAX_SIZE, smallSize + PEAK_MARGIN);
    }
    co_await eng::NextFrame{};
    if (!cam || !controller) {
        co_return;
    }
    if (small) {
        controller->SetOpenCamera(true, smallSize);
        openingAnimation = {};
        Send::SendMsg(SendType::PlayBattleBtnAni);
        co_return;
    }

    ShowInputBlocker(true);
    const float peak = target + PEAK_MARGIN;
    controller->maxGraphicSize = peak;
    controller->SetOpenCamera(false, ANIMATING_SIZE);
    float finalSize = LevelMgr::Instance().CurrentLevel() == ZOOM_GUIDE_LEVEL ? defaultSize : target;
    float duration = MAIN_SHOW_SECONDS;
    if (levelType == LevelType::Challenge) {
        controller->maxGraphicSize = challengeMaxSize;
        finalSize = defaultSize;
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
        if (now != last) {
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
    controller->maxGraphicSize = std::max(controller->minGraphicSize, controller->maxGraphicSize * k);
    const float size = std::clamp(controller->OrSize() * k, controller->minGraphicSize, controller->maxGraphicSize);
    controller->SetOpenCamera(controller->OpenCameraUpdate, size);
    cam->orthographicSize = size;  // at once: the window has already changed shape
    SetBoardRange(m_board.x, m_board.y);
    const glm::vec3 at = cam->transform().position();
    controller->SetCameraPos(at, false);
}

void CameraMgr::ShowInputBlocker(bool show)
{
    if (eng::GameObject* blocker = m_noinputGo.Get()) {
        blocker->SetActive(show);
    }
}
