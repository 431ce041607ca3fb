#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "UI/Framework/ButtonBinding.h"

namespace eng {
class GameObject;
class Label;
class Transform;
}  // namespace eng

// Our own on-screen pad for typing a whole number: digits, a minus sign, a key that takes the last character
// back, Cancel and OK. OK reports the typed text; Cancel and a new Open report nothing.
class NumberPad {
public:
    using Done = std::function<void(const std::string& text)>;

    static constexpr float WIDTH = 240.0f;
    static constexpr float HEIGHT = 336.0f;
    static constexpr std::size_t MAX_LENGTH = 10;

    // Made hidden under parent, its top-left corner at (x, y) from the parent's (y down).
    NumberPad(eng::Transform& parent, float x, float y);
    NumberPad(const NumberPad&) = delete;
    NumberPad& operator=(const NumberPad&) = delete;

    // Shows the pad with this text; placeholderKey is the language key shown while the text is empty.
    void Open(std::string_view placeholderKey, std::string text, Done done);
    void Close();
    bool IsOpen() const;
    const std::string& text() const { return m_text; }

    // One key: "0" to "9", "-", "back", "cancel" or "ok".
    void Press(std::string_view key);
    // Moves the pad's top-left corner.
    void MoveTo(float x, float y);
    eng::GameObject* root() const { return m_root.Get(); }

private:
    void AddKey(eng::Transform& parent, std::string key, float x, float y, float width, float height);
    void ShowText();

    eng::Ref<eng::GameObject> m_root;
    eng::Ref<eng::Label> m_textLabel;
    eng::Ref<eng::Label> m_placeholderLabel;
    std::string m_text;
    Done m_done;
    std::vector<std::unique_ptr<ButtonBinding>> m_keys;
};
