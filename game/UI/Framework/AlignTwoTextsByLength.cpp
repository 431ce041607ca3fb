/*
 * Places two labels side by side around X = 0 from an estimated text width rather than a measured
 * one. Awake finds the labels by path and each enabling lays them out again. After a change of
 * text, labels or spacing while enabled, RefreshAlignment has to be called.
 */
#include "UI/Framework/AlignTwoTextsByLength.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"
#include "engine/ui/Utf8.h"

ENG_REGISTER_COMPONENT(AlignTwoTextsByLength)

namespace {

eng::Label* FindLabel(const eng::GameObject& owner, const std::string& path)
{
    if (path.empty()) {
        return nullptr;
    }
    const eng::Transform* t = owner.transform().Find(path);
    return t ? t->gameObject().GetComponent<eng::Label>() : nullptr;
}

}  // namespace

void AlignTwoTextsByLength::Load(const nlohmann::json& settings)
{
    // The current value is passed as the fallback, so a missing setting keeps the default.
    m_text1Path = eng::UIJson::String(settings, "text1", m_text1Path);
    m_text2Path = eng::UIJson::String(settings, "text2", m_text2Path);
    unitPixelWidth = eng::UIJson::Float(settings, "unitPixelWidth", unitPixelWidth);
    baseSpacingUnits = eng::UIJson::Int(settings, "baseSpacingUnits", baseSpacingUnits);
    extraClosePixels = eng::UIJson::Float(settings, "extraClosePixels", extraClosePixels);
}

void AlignTwoTextsByLength::Awake()
{
    // Only an empty reference is looked up, so a label given through SetTexts before Awake is
    // kept.
    if (!text1) {
        text1 = FindLabel(gameObject(), m_text1Path);
    }
    if (!text2) {
        text2 = FindLabel(gameObject(), m_text2Path);
    }
}

void AlignTwoTextsByLength::OnEnable() { RefreshAlignment(); }

void AlignTwoTextsByLength::SetTexts(eng::Label* first, eng::Label* second)
{
    text1 = first;
    text2 = second;
}

int AlignTwoTextsByLength::GetCharacterUnits(std::string_view text)
{
    int units = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Next moves the position on, which is what ends this loop.
        const char32_t c = eng::Utf8::Next(text, at);
        const bool wide = (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
        units += wide ? 2 : 1;
    }
    return units;
}

void AlignTwoTextsByLength::RefreshAlignment()
{
    if (!text1 || !text2) {
        return;
    }
    eng::RectTransform* rect1 = text1->gameObject().GetComponent<eng::RectTransform>();
    eng::RectTransform* rect2 = text2->gameObject().GetComponent<eng::RectTransform>();
    if (!rect1 || !rect2) {
        return;
    }
    const auto a = static_cast<float>(GetCharacterUnits(text1->text()));
    const auto b = static_cast<float>(GetCharacterUnits(text2->text()));
    const float u = unitPixelWidth;
    const auto s = static_cast<float>(baseSpacingUnits);
    // The line starts half its width left of zero. With 8 pixels a unit, texts of 4 and 2 units
    // and 1 unit of spacing, it is 56 wide: x1 is -28 and the second label goes to -28 + 32 + 8 -
    // 2 = 10.
    const float x1 = -0.5f * u * (a + b + s);
    rect1->SetAnchoredPositionX(x1);
    rect2->SetAnchoredPositionX(x1 + u * a + u * s - extraClosePixels);
}
