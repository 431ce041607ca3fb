#pragma once

#include <string_view>

#include <glm/vec2.hpp>

#include "engine/anim/Routine.h"
#include "engine/anim/TweenHandle.h"
#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"
#include "Levels/LevelType.h"

namespace eng {
class Camera;
class GameObject;
}  // namespace eng

namespace Quorzy::QZCamera {
class CameraController;
class ViewableCameraArea;
}  // namespace Quorzy::QZCamera

// Fits the touch camera to each level: the permitted area becomes the board, the camera is centred on it and a
// short opening zoom shows the whole board before play starts. Also glides the camera to a point on request.
class CameraMgr : public Singleton<CameraMgr> {
public:
    static constexpr float defaultSize = 10.0f;
    static constexpr float challengeMaxSize = 25.0f;
    static constexpr float time = 1.0f;
    // Used when the scene brings no main camera of its own.
    static constexpr std::string_view CAMERA_TEMPLATE = "Scene/MainCamera";
    // The share of the view's half-width the portrait factor gives a board on the design screen, 750 x 1334
    // (0.95 x 750 / 1334). Narrower screens widen the view until the board's width fits with that margin again.
    static constexpr float WIDTH_FIT = 0.95f * 750.0f / 1334.0f;

    // Fitting factors for the board's width and depth, and the shift of the view centre toward larger z that
    // leaves room for the interface; chosen by the screen's shape.
    float offsetX = 0.9f;
    float offsetY = 0.7f;
    float YUIOffset = 0.5f;

    void Init();
    void InitParam();
    // The zoom that shows a board X cells wide whole across this screen.
    float WidthFitSize(float x) const;
    // The zoom that shows the whole board: the fitting factors, widened where the screen is too narrow, and
    // zoomed out until the board fits between the interface along the top and the bottom (BoardCover).
    float WholeBoardSize(float x, float y) const;
    // The shift of the view's centre toward larger z at this zoom: the board sits in the middle of the band the
    // interface leaves free; YUIOffset when nothing covers the board.
    float UIOffsetFor(float size) const;
    void InitMsg();
    void ClearMsg();
    void Clear();

    Quorzy::QZCamera::CameraController* CameraController() const;
    eng::Camera* camera() const { return m_camera.Get(); }
    bool ScenePosOnUI(glm::vec2 mousePosition) const;
    // The battle window's input blocker, shown while the opening zoom of a large board runs.
    void SetInputBlocker(eng::GameObject* noinputGo);
    bool IsOpening() const;

    // Bus handlers: InitCamera [float X, float Y, LevelType], CameraMove [Vector3].
    void InitCamera(const SendArgs& objs);
    void CameraMove(const SendArgs& objs);

private:
    friend class Singleton<CameraMgr>;
    CameraMgr() = default;

    // How a board opens: a small one shows at once, a large one is shown whole first.
    struct OpeningPlan {
        bool small = false;
        float whole = 0.0f;    // the whole-board zoom
        float playing = 0.0f;  // the zoom play starts at
    };
    OpeningPlan PlanOpening(float x, float y, LevelType levelType) const;
    // The interface's share of the screen's height along the top and the bottom.
    glm::vec2 CoveredShares() const;

    eng::Routine OpeningAnimation(float x, float y, LevelType levelType, OpeningPlan plan);
    // Follows a resized window: the factors, and the framing of the board in play.
    eng::Routine WatchScreen();
    void Reframe();
    // Both viewable areas become the board (shifted by the interface offset); returns the view's centre.
    glm::vec2 SetBoardRange(float x, float y);
    void ShowInputBlocker(bool show);
    glm::ivec2 ScreenSize() const;

    eng::Ref<Quorzy::QZCamera::CameraController> m_cameraController;
    eng::Ref<Quorzy::QZCamera::ViewableCameraArea> maxView;
    eng::Ref<Quorzy::QZCamera::ViewableCameraArea> minView;
    eng::Ref<eng::Camera> m_camera;
    eng::RoutineHandle openingAnimation;
    eng::TweenHandle tween;
    eng::Ref<eng::GameObject> m_noinputGo;
    eng::RoutineHandle m_screenWatch;
    // The board framed last (X, Y, level type), for a resized window.
    bool m_framed = false;
    glm::vec2 m_board{0.0f};
    float m_wholeSize = 0.0f;  // its whole-board zoom on the screen it was framed for
    float m_uiOffset = 0.0f;   // the shift of the view's centre in use
    glm::vec2 m_covered{0.0f};  // CoveredShares() when it was framed
    LevelType m_boardType = LevelType::Main;
};
