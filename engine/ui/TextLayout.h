#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace eng {

struct TextStyle {
    int pixelSize = 16;
    bool bold = false;
    float lineSpacing = 1.0f;  // times the face's line height
    float wrapWidth = -1.0f;   // pixels; negative: no wrapping
    bool richText = true;
    int primaryFace = -1;  // -1: FontLibrary's primary face
};

// A piece of a line drawn with one face, script and colour; x and width in pixels from the line start.
struct TextRun {
    std::string text;
    int face = -1;
    const char* script = "Latn";  // ISO 15924, as HarfBuzz takes it
    glm::vec4 colour{1.0f};
    bool explicitColour = false;
    float x = 0.0f;
    float width = 0.0f;
};

struct TextLine {
    float width = 0.0f;
    float baseline = 0.0f;  // pixels below the top of the text block
    int firstRun = 0;
    int runCount = 0;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    std::vector<TextRun> runs;
    float width = 0.0f;   // the widest line
    float height = 0.0f;  // first ascent to last descent
    int pixelSize = 0;
    void Clear();
};

// Lays text out in pixels: rich-text spans, a face per character (the primary face, else a fallback that
// has the glyph), runs split by face, script and colour and shaped as a whole, explicit line breaks, and
// wrapping at a width: after spaces, between CJK characters (not before closing or after opening
// punctuation), and, for a word wider than the line (Thai is written without spaces), between clusters.
class TextLayout {
public:
    // False when no font is available (the result is then empty).
    static bool Build(std::string_view text, const TextStyle& style, TextLayoutResult& out);
    // The width of a run of text in a face, shaped.
    static float Measure(int face, bool bold, int pixelSize, const char* script, const std::string& text);
};

}  // namespace eng
