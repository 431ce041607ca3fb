#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {
class Button;
class GameObject;
}  // namespace eng

// The button listeners a screen adds when it opens and removes, all of them, when it closes.
class ButtonListeners {
public:
    ButtonListeners() = default;
    ButtonListeners(const ButtonListeners&) = delete;
    ButtonListeners& operator=(const ButtonListeners&) = delete;
    ~ButtonListeners() { Clear(); }

    void Add(eng::Button* button, std::function<void()> action);
    void Clear();

    // The button at a child path of root; logged when missing.
    static eng::Button* Find(const eng::GameObject* root, std::string_view path, std::string_view owner);

private:
    struct Entry {
        eng::Ref<eng::Button> button;
        int id = 0;
    };
    std::vector<Entry> m_entries;
};
