/*
 * Builds a keypad from code and edits a short text with it. The constructor lays out the display
 * and keys once and hides them; Open fills in the text and callback and shows the pad. Every key
 * button leads to Press, which changes m_text and redraws through ShowText, or closes the pad. The
 * callback in m_done runs for OK alone and is dropped by Close.
 */
#include "UI/Framework/NumberPad.h"

#include <memory>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "UI/Framework/UIBuilder.h"

namespace {

// Three keys fill the width exactly: 2 * 10 + 3 * 66 + 2 * 11 = 240, which is WIDTH, so a change
// to one of these needs a change to the others.
constexpr float PAD = 10.0f;
constexpr float KEY_W = 66.0f;
constexpr float KEY_H = 46.0f;
constexpr float GAP = 11.0f;

const glm::vec4 PAD_PANEL{0.11f, 0.12f, 0.14f, 0.96f};
const glm::vec4 DISPLAY{0.97f, 0.97f, 0.95f, 1.0f};
const glm::vec4 KEY{0.30f, 0.33f, 0.38f, 1.0f};
const glm::vec4 CANCEL{0.45f, 0.45f, 0.48f, 1.0f};
const glm::vec4 OK{0.24f, 0.62f, 0.30f, 1.0f};
const glm::vec4 PAD_INK{0.12f, 0.12f, 0.14f, 1.0f};
const glm::vec4 HINT{0.55f, 0.55f, 0.58f, 1.0f};

}  // namespace

NumberPad::NumberPad(eng::Transform& parent, float x, float y)
{
    eng::RectTransform& root = UIBuilder::Rect(parent, "NumberPad", x, y, WIDTH, HEIGHT);
    UIBuilder::Box(root, PAD_PANEL);
    m_root = &root.gameObject();

    eng::RectTransform& display = UIBuilder::Rect(root.transform(), "Display", PAD, PAD, WIDTH - 2 * PAD, KEY_H);
    UIBuilder::Box(display, DISPLAY);
    eng::RectTransform& text = UIBuilder::Fill(display.transform(), "Text", {10.0f, 2.0f, 10.0f, 2.0f});
    m_textLabel = &UIBuilder::Text(text, 22.0f, PAD_INK, eng::TextAnchor::MiddleRight, true);
    eng::RectTransform& hint = UIBuilder::Fill(display.transform(), "Placeholder", {10.0f, 2.0f, 10.0f, 2.0f});
    m_placeholderLabel = &UIBuilder::Text(hint, 18.0f, HINT, eng::TextAnchor::MiddleLeft);

    static const char* const KEYS[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "0", "back"};
    const float top = PAD + KEY_H + GAP;
    // Column is i % 3 and row is i / 3: "0" has i = 10, so column 1 and row 3, at x = 10 + 77 = 87
    // and y = 67 + 3 * 57 = 238.
    for (int i = 0; i < 12; ++i) {
        AddKey(root.transform(), KEYS[i], PAD + static_cast<float>(i % 3) * (KEY_W + GAP),
               top + static_cast<float>(i / 3) * (KEY_H + GAP), KEY_W, KEY_H);
    }
    const float bottom = top + 4 * (KEY_H + GAP);
    const float half = (WIDTH - 2 * PAD - GAP) / 2;
    AddKey(root.transform(), "cancel", PAD, bottom, half, KEY_H);
    AddKey(root.transform(), "ok", PAD + half + GAP, bottom, half, KEY_H);
    root.gameObject().SetActive(false);
}

void NumberPad::AddKey(eng::Transform& parent, std::string key, float x, float y, float width, float height)
{
    const glm::vec4 colour = key == "ok" ? OK : key == "cancel" ? CANCEL : KEY;
    eng::Label* label = nullptr;
    eng::Button& button = UIBuilder::Button(parent, "Key_" + key, x, y, width, height, colour, 22.0f, &label);
    if (key == "back") {
        constexpr float ICON = 30.0f;
        eng::RectTransform& icon =
            UIBuilder::Rect(button.transform(), "Icon", (width - ICON) / 2, (height - ICON) / 2, ICON, ICON);
        UIBuilder::Sprite(icon, "UI/icon_back").SetPreserveAspect(true);
        // Takes no pointer hits, so a press on the icon reaches the button under it.
        icon.gameObject().GetComponent<eng::Image>()->SetRaycastTarget(false);
    } else if (key == "ok") {
        Util::SetText(label, "OK");
    } else if (key == "cancel") {
        Util::SetText(label, "Cancel");
    } else {
        // Digits and the minus sign are set as they stand, while OK and Cancel go through
        // Util::SetText as language keys.
        label->SetText(key);
    }
    auto binding = std::make_unique<ButtonBinding>();
    // The handler holds this and its own copy of the key; the binding is kept in m_keys, so it
    // lives as long as the pad.
    binding->Bind(&button, [this, key] { Press(key); });
    m_keys.push_back(std::move(binding));
}

void NumberPad::Open(std::string_view placeholderKey, std::string text, Done done)
{
    m_text = std::move(text);
    // A longer starting text loses its end: twelve characters are cut to the first ten.
    if (m_text.size() > MAX_LENGTH) {
        m_text.resize(MAX_LENGTH);
    }
    m_done = std::move(done);
    Util::SetText(m_placeholderLabel.Get(), placeholderKey);
    ShowText();
    if (eng::GameObject* root = m_root.Get()) {
        root->SetActive(true);
        root->transform().SetAsLastSibling();
    }
}

void NumberPad::Close()
{
    m_done = nullptr;
    if (eng::GameObject* root = m_root.Get()) {
        root->SetActive(false);
    }
}

bool NumberPad::IsOpen() const
{
    const eng::GameObject* root = m_root.Get();
    return root && root->activeSelf();
}

void NumberPad::Press(std::string_view key)
{
    if (key == "ok") {
        // Taken out before Close, which clears m_done; the callback then runs with the pad already
        // hidden.
        Done done = std::move(m_done);
        Close();
        if (done) {
            done(m_text);
        }
        return;
    }
    if (key == "cancel") {
        Close();
        return;
    }
    if (key == "back") {
        if (!m_text.empty()) {
            m_text.pop_back();
        }
    } else if (key.size() == 1 && m_text.size() < MAX_LENGTH && ((key[0] >= '0' && key[0] <= '9') || key[0] == '-')) {
        // Only a single digit or minus sign gets here, and only below ten characters; other input
        // leaves the text as it was.
        m_text += key;
    }
    ShowText();
}

void NumberPad::MoveTo(float x, float y)
{
    if (eng::GameObject* root = m_root.Get()) {
        // Position and size are set together, so the fixed size is passed again.
        root->GetComponent<eng::RectTransform>()->PlaceFromTopLeft(x, y, WIDTH, HEIGHT);
    }
}

void NumberPad::ShowText()
{
    if (eng::Label* label = m_textLabel.Get()) {
        label->SetText(m_text);
    }
    if (eng::Label* hint = m_placeholderLabel.Get()) {
        hint->gameObject().SetActive(m_text.empty());
    }
}
