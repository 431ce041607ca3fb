#pragma once

#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/ui/TextAnchor.h"

namespace eng {
class Button;
class Image;
class Label;
class RectTransform;
class Transform;
}  // namespace eng

// Interface elements made in code, for tools that are not authored as templates (the developer overlay).
// Places are in canvas units from the parent's top-left corner, x right and y down.
class UIBuilder {
public:
    static eng::RectTransform& Rect(eng::Transform& parent, std::string name, float x, float y, float width,
                                    float height);
    // Fills the parent, less the insets (left, top, right, bottom).
    static eng::RectTransform& Fill(eng::Transform& parent, std::string name, glm::vec4 insets = glm::vec4(0.0f));
    // A rounded box of the UI atlas, tinted; corners shrink with cornerScale.
    static eng::Image& Box(eng::RectTransform& rect, glm::vec4 colour, float cornerScale = 3.0f);
    static eng::Image& Sprite(eng::RectTransform& rect, std::string_view sprite, glm::vec4 colour = glm::vec4(1.0f));
    // A label that shrinks its text to fit (down to half its size) and never takes taps.
    static eng::Label& Text(eng::RectTransform& rect, float size, glm::vec4 colour,
                            eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter, bool bold = false,
                            bool wrap = false);
    // A box that takes taps, with a label on it.
    static eng::Button& Button(eng::Transform& parent, std::string name, float x, float y, float width, float height,
                               glm::vec4 colour, float textSize, eng::Label** label = nullptr);
};
