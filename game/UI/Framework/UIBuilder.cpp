/*
 * Creates interface objects under a given parent and dresses them with components. Rect and Fill
 * make the object and place it; Box, Sprite and Text then add a graphic to a rectangle that exists
 * already. Button chains these steps into a box with a text child.
 */
#include "UI/Framework/UIBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

eng::RectTransform& UIBuilder::Rect(eng::Transform& parent, std::string name, float x, float y, float width,
                                    float height)
{
    eng::GameObject* go = eng::GameObject::Create(std::move(name), &parent);
    auto* rect = go->AddComponent<eng::RectTransform>();
    rect->PlaceFromTopLeft(x, y, width, height);
    return *rect;
}

eng::RectTransform& UIBuilder::Fill(eng::Transform& parent, std::string name, glm::vec4 insets)
{
    eng::GameObject* go = eng::GameObject::Create(std::move(name), &parent);
    auto* rect = go->AddComponent<eng::RectTransform>();
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // The insets come as left, top, right, bottom, while the min offset takes left and bottom: {6,
    // 2, 10, 4} gives min (6, 4) and max (-10, -2).
    rect->SetOffsetMin({insets.x, insets.w});
    rect->SetOffsetMax({-insets.z, -insets.y});
    return *rect;
}

eng::Image& UIBuilder::Box(eng::RectTransform& rect, glm::vec4 colour, float cornerScale)
{
    eng::Image& image = Sprite(rect, "UI/rounded_white", colour);
    // Slicing keeps the rounded corners from stretching with the box.
    image.SetType(eng::Image::Type::Sliced);
    image.SetPixelsPerUnitMultiplier(cornerScale);
    return image;
}

eng::Image& UIBuilder::Sprite(eng::RectTransform& rect, std::string_view sprite, glm::vec4 colour)
{
    auto* image = rect.gameObject().AddComponent<eng::Image>();
    image->SetSprite(sprite);
    image->SetColor(colour);
    return *image;
}

eng::Label& UIBuilder::Text(eng::RectTransform& rect, float size, glm::vec4 colour, eng::TextAnchor alignment,
                            bool bold, bool wrap)
{
    auto* label = rect.gameObject().AddComponent<eng::Label>();
    label->SetFontSize(size);
    label->SetColor(colour);
    label->SetAlignment(alignment);
    label->SetBold(bold);
    label->SetWrap(wrap);
    // A size of 30 may shrink to 15 and never grows past 30.
    label->SetBestFit(true, size * 0.5f, size);
    label->SetRaycastTarget(false);
    return *label;
}

// No caption is set here; a caller that wants one passes label to receive the text component, and
// null is accepted.
eng::Button& UIBuilder::Button(eng::Transform& parent, std::string name, float x, float y, float width, float height,
                               glm::vec4 colour, float textSize, eng::Label** label)
{
    eng::RectTransform& rect = Rect(parent, std::move(name), x, y, width, height);
    Box(rect, colour);
    auto* button = rect.gameObject().AddComponent<eng::Button>();
    button->pressedScale = 0.96f;
    // The text sits on a child of its own, which follows the button's size less the insets: a 100
    // by 40 button leaves it 88 by 36.
    eng::RectTransform& textRect = Fill(rect.transform(), "Text", {6.0f, 2.0f, 6.0f, 2.0f});
    eng::Label& text = Text(textRect, textSize, glm::vec4(1.0f));
    if (label) {
        *label = &text;
    }
    return *button;
}
