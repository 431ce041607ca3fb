#pragma once

#include <functional>

#include "engine/core/Ref.h"

namespace eng {
class Button;
}

// One listener on one button, removed again by Unbind or when the binding goes. A missing button binds nothing.
class ButtonBinding {
public:
    ButtonBinding() = default;
    ~ButtonBinding() { Unbind(); }
    ButtonBinding(const ButtonBinding&) = delete;
    ButtonBinding& operator=(const ButtonBinding&) = delete;

    void Bind(eng::Button* button, std::function<void()> action);
    void Unbind();

private:
    eng::Ref<eng::Button> m_button;
    int m_id = 0;
};
