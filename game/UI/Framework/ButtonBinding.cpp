/*
 * Attaches one callback to a button's click event and remembers both button and listener id, so
 * binding again first removes the previous listener.
 */
#include "UI/Framework/ButtonBinding.h"

#include "engine/ui/Button.h"

void ButtonBinding::Bind(eng::Button* button, std::function<void()> action)
{
    Unbind();
    if (!button) {
        return;
    }
    m_button = button;
    m_id = button->onClick.AddListener(std::move(action));
}

void ButtonBinding::Unbind()
{
    if (eng::Button* button = m_button.Get(); button && m_id) {
        button->onClick.RemoveListener(m_id);
    }
    m_button.Reset();
    m_id = 0;
}
