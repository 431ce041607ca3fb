/*
 * Puts the consent question to the player through two buttons and passes the choice to the
 * callback given to Ask. Ask stores the callback and opens the window; a click on either button
 * reaches Choose, which closes the window and then answers.
 */
#include "Services/Consent/ConsentWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/ui/Button.h"

namespace Quorzy {

ENG_REGISTER_COMPONENT(ConsentWindow)

void ConsentWindow::InitCtrl()
{
    btnAllow = Util::GetChildControl<eng::Button>(&gameObject(), "Root/Panel/Btn_Allow");
    btnDecline = Util::GetChildControl<eng::Button>(&gameObject(), "Root/Panel/Btn_Decline");
    if (!btnAllow || !btnDecline) {
        spdlog::error("ConsentWindow: Root/Panel/Btn_Allow or Btn_Decline is missing");
    }
}

void ConsentWindow::InitMsg()
{
    if (eng::Button* button = btnAllow.Get()) {
        m_allowListener = button->onClick.AddListener([this] { OnAllow(); });
    }
    if (eng::Button* button = btnDecline.Get()) {
        m_declineListener = button->onClick.AddListener([this] { OnDecline(); });
    }
}

void ConsentWindow::ClearMsg()
{
    if (eng::Button* button = btnAllow.Get(); button && m_allowListener) {
        button->onClick.RemoveListener(m_allowListener);
    }
    if (eng::Button* button = btnDecline.Get(); button && m_declineListener) {
        button->onClick.RemoveListener(m_declineListener);
    }
    // Zero stands for no listener here, so a repeated ClearMsg removes nothing.
    m_allowListener = m_declineListener = 0;
}

void ConsentWindow::Ask(Answer answer)
{
    m_answer = std::move(answer);
    WindowMgr::Instance().OpenWindow<ConsentWindow>();
}

void ConsentWindow::Choose(bool personalised)
{
    // Taken out before the call, so that a second click finds no answer to give and the callback
    // may itself call Ask.
    Answer answer = std::move(m_answer);
    // A moved-from std::function has no specified content, so it is emptied explicitly.
    m_answer = nullptr;
    CloseWindow();
    if (answer) {
        answer(personalised);
    }
}

}  // namespace Quorzy
