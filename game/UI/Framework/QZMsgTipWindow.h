#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Routine.h"
#include "engine/core/Ref.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Animator;
class Button;
class Label;
}  // namespace eng

// A one-line localised message shown for 1.5 seconds, then its "Close" animation (0.5 s), then closed.
class QZMsgTipWindow : public BaseWindowWrapper<QZMsgTipWindow> {
    ENG_COMPONENT("QZMsgTipWindow")

public:
    static constexpr float CLOSE_ANIM_TIME = 0.5f;

    // Shows the key's text in the current language (objs is not used) and opens the tip; a tip already
    // shown just changes its text and keeps counting.
    void ShowTip(std::string_view titleStr, const std::vector<std::string>& objs = {});
    void ShowNoAdTip();
    void OnCloseClick();

    void Update() override;

    float CurTime() const { return curTime; }
    bool ClosePending() const { return static_cast<bool>(coDelay); }
    eng::Label* TxtTitle() const { return txtTitle.Get(); }

protected:
    void InitCtrl() override;
    void OnPreOpen() override;
    void OnOpen() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    static eng::Routine CloseStep();

    eng::Ref<eng::Label> txtTitle;
    eng::Ref<eng::Animator> m_anim;
    eng::Ref<eng::Button> btnClose;
    float curTime = 0.0f;
    float closeTime = 1.5f;
    eng::RoutineHandle coDelay;
    int m_closeListener = 0;
};
