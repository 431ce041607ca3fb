/*
 * Keeps the id that a button returned for an added listener next to a reference to that button, so
 * Clear removes just those and leaves listeners added elsewhere in place.
 */
#include "UI/Screens/ButtonListeners.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/ui/Button.h"

void ButtonListeners::Add(eng::Button* button, std::function<void()> action)
{
    if (!button) {
        return;
    }
    const int id = button->onClick.AddListener(std::move(action));
    m_entries.push_back({button, id});
}

void ButtonListeners::Clear()
{
    for (const Entry& entry : m_entries) {
        // Null when the button was destroyed in the meantime.
        if (eng::Button* button = entry.button.Get()) {
            button->onClick.RemoveListener(entry.id);
        }
    }
    m_entries.clear();
}

eng::Button* ButtonListeners::Find(const eng::GameObject* root, std::string_view path, std::string_view owner)
{
    eng::Button* button = Util::GetChildControl<eng::Button>(root, path);
    if (!button) {
        spdlog::error("{}: no button at {}", owner, path);
    }
    return button;
}
