#pragma once

#include "engine/core/Ref.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Button;
}  // namespace eng

// Asks for a store rating: yes goes to the store's rating flow, no just closes.
class RateWindow : public BaseWindowWrapper<RateWindow> {
    ENG_COMPONENT("RateWindow")

public:
    void OnYesClick();
    void OnNoClick();

protected:
    void InitCtrl() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    eng::Ref<eng::Button> btnYes;
    eng::Ref<eng::Button> btnNo;
    int m_yesListener = 0;
    int m_noListener = 0;
};
