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

    // Opens the mask, keeps the callback and starts covering. A call while the cover is still closing
    // replaces the pending callback and starts covering again from where the cover is; a call once the
    // screen is covered and its callback has run (until the cover starts lifting) is dropped, so a second
    // press of what opened the mask cannot start the same thing twice. Code that needs a step behind an
    // already covered screen checks IsCovered and runs it itself.
    void OpenWindow(std::function<void()> callback);
    // Runs the pending callback, once.
    void OnMask();
    void CloseMaskWindow();

    bool IsLoad() const { return isLoad; }
    // The screen is covered and the transition's callback has run.
    bool IsCovered() const { return m_covered; }
    bool HasPendingCallback() const { return static_cast<bool>(callback); }
    CullMaskImage* ImgMask() const { return imgMask.Get(); }

    void Update() override;

    // Whether the board is still building a level (the board manager by default; tests replace it).
    static void SetLoadingSource(std::function<bool()> source);

protected:
    void InitCtrl() override;
    void OnPreOpen() override;

private:
    eng::Routine Cover();
    eng::Routine Uncover();
    void StopSequences();
    void AnimateCull(float to, eng::Ease ease);

    std::function<void()> callback;
    eng::Ref<CullMaskImage> imgMask;
    bool isLoad = false;
    bool m_covered = false;
    eng::RoutineHandle m_sequence;
    eng::TweenHandle m_cullTween;
};
