#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace eng {

// Splits text with <color=#RRGGBB>...</color> (also #RRGGBBAA, or a colour name) into spans. Tags nest;
// a tag that is not well formed, or a closing tag without an opening one, stays as text; a tag left open
// runs to the end.
class RichText {
public:
    struct Span {
        std::string text;
        std::optional<glm::vec4> colour;  // none: the label's own colour
    };
    static void Parse(std::string_view text, std::vector<Span>& out);
    // The text without the tags Parse understands.
    static std::string Strip(std::string_view text);
};

}  // namespace eng
