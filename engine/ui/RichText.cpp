/*
 * Splits text with colour tags into spans of one colour each, using a stack so that a closing tag
 * returns to the enclosing colour; Strip joins the same spans to get the plain text.
 */
#include "engine/ui/RichText.h"

#include "engine/ui/UIJson.h"

namespace eng {

void RichText::Parse(std::string_view text, std::vector<Span>& out)
{
    out.clear();
    std::vector<glm::vec4> stack;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) {
            // With no tag open, the span carries no colour of its own.
            out.push_back(Span{std::move(current), stack.empty() ? std::nullopt : std::optional(stack.back())});
            current.clear();
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                if (tag.size() > 6 && UIJson::EqualsIgnoreCase(tag.substr(0, 6), "color=")) {
                    std::string_view value = tag.substr(6);
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front()) {
                        value = value.substr(1, value.size() - 2);
                    }
                    if (const auto colour = UIJson::ParseColour(value)) {
                        // Text gathered so far belongs to the colour outside the tag, so it goes
                        // out before the stack changes.
                        flush();
                        stack.push_back(*colour);
                        i = close + 1;
                        continue;
                    }
                } else if (UIJson::EqualsIgnoreCase(tag, "/color") && !stack.empty()) {
                    flush();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Anything not taken as a tag stays as literal text: an unknown tag, a colour that does
        // not parse, a stray closing tag or a '<' without '>'.
        current += text[i];
        ++i;
    }
    // A tag left open colours the text to its end.
    flush();
}

std::string RichText::Strip(std::string_view text)
{
    std::vector<Span> spans;
    Parse(text, spans);
    std::string out;
    for (const Span& s : spans) {
        out += s.text;
    }
    return out;
}

}  // namespace eng
