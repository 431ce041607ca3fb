#pragma once

#include <functional>

#include "engine/anim/Routine.h"
#include "engine/anim/TweenHandle.h"
#include "engine/core/Ref.h"
#include "UI/Framework/BaseWindowWrapper.h"

class CullMaskImage;

// The transition cover: closes over the screen, runs a callback while the screen is hidden, and opens
// again once the board has finished loading whatever the callback started.
//   cover 0.6666 s -> callback -> wait until the board is not loading -> 0.3333 s -> uncover 0.6666 s -> close
class MaskWindow : public BaseWindowWrapper<MaskWindow> {
    ENG_COMPONENT("MaskWindow")

public:
    static constexpr float COVER_TIME = 0.6666f;
    static constexpr float UNCOVER_DELAY = 0.3333f;
    static constexpr const char* CULL_PROCESS = "_CullProcess";

    // Opens the mask, keeps the callback and starts covering. A call during a transition replaces the
    // callback and starts covering again from where the cover is, so each callback runs once.
    void OpenWindow(std::function<void()> callback);
    void OnMask();
    void CloseMaskWindow();

    bool IsLoad() const { return isLoad; }
    CullMaskImage* ImgMask() const { return imgMask.Get(); }

    void Update() override;

    // Whether the board is still building a level (the board manager by default; tests replace it).
    static void SetLoadingSource(std::function<bool()> source);

protected:
    void InitCtrl() override;

private:
    eng::Routine Cover();
    eng::Routine Uncover();
    void StopSequences();
    void AnimateCull(float to, eng::Ease ease);

    std::function<void()> callback;
    eng::Ref<CullMaskImage> imgMask;
    bool isLoad = false;
    eng::RoutineHandle m_sequence;
    eng::TweenHandle m_cullTween;
};
