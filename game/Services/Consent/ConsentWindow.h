#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Button;
}

namespace Quorzy {

// The desktop consent form: asks whether adverts may be personalised. Both answers are as easy to give;
// the window stays until one is.
class ConsentWindow : public BaseWindowWrapper<ConsentWindow> {
    ENG_COMPONENT("ConsentWindow")

public:
    using Answer = std::function<void(bool personalised)>;

    // Opens the window; `answer` runs once, with the player's choice, after the window has closed.
    void Ask(Answer answer);
    void OnAllow() { Choose(true); }
    void OnDecline() { Choose(false); }

protected:
    void InitCtrl() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    void Choose(bool personalised);

    eng::Ref<eng::Button> btnAllow;
    eng::Ref<eng::Button> btnDecline;
    int m_allowListener = 0;
    int m_declineListener = 0;
    Answer m_answer;
};

}  // namespace Quorzy
