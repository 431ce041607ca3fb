/*
 * Turns a string into positioned runs that can each be drawn with one face, script and colour.
 * Build parses the spans, decodes them into a list of characters and lets Classify give each a
 * face and a script. It then cuts the list at line feeds, has Lines wrap each paragraph, and
 * splits every resulting line into measured runs. Ranges are half-open pairs of indices into that
 * character list, not byte offsets; Bytes translates between the two. Classify must run before
 * anything measures or breaks lines, since both depend on its results.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include <SDL2/SDL_ttf.h>

#include "engine/ui/FontLibrary.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

namespace eng {

namespace {

// Common (digits, spaces, punctuation) and Inherited (combining marks) are placeholders that
// Classify replaces by the script of a neighbour.
enum class Script { Common, Inherited, Latin, Cyrillic, Greek, Thai, Cjk, Hangul };

// Returns string literals, so TextRun can keep the bare pointer. Text with no script of its own,
// such as "123", ends up as "Latn".
const char* Tag(Script s)
{
    switch (s) {
    case Script::Cyrillic: return "Cyrl";
    case Script::Greek: return "Grek";
    case Script::Thai: return "Thai";
    case Script::Cjk: return "Hani";
    case Script::Hangul: return "Hang";
    default: return "Latn";
    }
}

bool ThaiMark(char32_t c) { return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E); }

Script ScriptOf(char32_t c)
{
    // Marks are tested first because Thai ones also lie in the Thai block below: U+0E34 has to
    // come out as Inherited, not Thai.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) ||
        c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || ThaiMark(c)) {
        return Script::Inherited;
    }
    // U+00D7 and U+00F7, the multiplication and division signs, lie among the Latin letters but
    // are symbols, so they fall through to Common.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x024F && c != 0xD7 && c != 0xF7) ||
        (c >= 0x1E00 && c <= 0x1EFF)) {
        return Script::Latin;
    }
    if (c >= 0x0400 && c <= 0x052F) {
        return Script::Cyrillic;
    }
    if (c >= 0x0370 && c <= 0x03FF) {
        return Script::Greek;
    }
    if (c >= 0x0E00 && c <= 0x0E7F) {
        return Script::Thai;
    }
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F) ||
        (c >= 0x20000 && c <= 0x2FFFF)) {
        return Script::Cjk;
    }
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F)) {
        return Script::Hangul;
    }
    return Script::Common;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Characters a line must not start with, and ones it must not end with (CJK line-breaking rules).
bool NoBreakBefore(char32_t c)
{
    static constexpr char32_t LIST[] = {
        U'、', U'。', U'，', U'．', U'！', U'？', U'：', U'；', U'）', U'」', U'』', U'】', U'〉', U'》', U'〕',
        U'・', U'ー', U'ゝ', U'ゞ', U'々', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ',
        U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ', U'ヵ', U'ヶ', U'…', U'～',
        U',', U'.', U'!', U'?', U':', U';', U')', U']', U'}', U'%', U'"', U'\'',
    };
    return std::find(std::begin(LIST), std::end(LIST), c) != std::end(LIST);
}

bool NoBreakAfter(char32_t c)
{
    static constexpr char32_t LIST[] = {U'（', U'「', U'『', U'【', U'〈', U'《', U'〔', U'(', U'[', U'{', U'“', U'‘'};
    return std::find(std::begin(LIST), std::end(LIST), c) != std::end(LIST);
}

// Thai vowels written before their consonant, and ones that follow it: neither side of those may end a line.
bool ThaiLeadingVowel(char32_t c) { return c >= 0x0E40 && c <= 0x0E44; }
bool ThaiFollowing(char32_t c) { return c == 0x0E30 || c == 0x0E32 || c == 0x0E33 || c == 0x0E45 || ThaiMark(c); }

// One decoded character. A '\r' gets no Char though its bytes remain in the plain text, so start
// offsets can have gaps.
struct Char {
    char32_t cp;
    std::size_t start;  // bytes into the plain text
    std::size_t length;
    int span;
    int face;
    Script script;
};

struct Builder {
    // Held by reference, so the style must outlive the Builder.
    const TextStyle& style;
    std::vector<RichText::Span> spans;
    std::string plain;
    std::vector<Char> chars;
    std::string scratch;

    explicit Builder(const TextStyle& s) : style(s) {}

    // Faces and scripts per character: marks and spaces stay with what precedes them.
    void Classify()
    {
        const int primary = style.primaryFace >= 0 ? style.primaryFace : FontLibrary::PrimaryFace();
        int previousFace = primary;
        Script previousScript = Script::Common;
        for (Char& c : chars) {
            // A mark must be shaped together with its base, so it takes over face and script
            // unchecked. One at the very start gets the primary face.
            Script s = ScriptOf(c.cp);
            if (s == Script::Inherited) {
                c.face = previousFace;
                c.script = previousScript;
                continue;
            }
            // Staying with the previous face if it has the glyph keeps a space or digit from
            // splitting a run.
            if (s == Script::Common && FontLibrary::HasGlyph(previousFace, c.cp)) {
                c.face = previousFace;
            } else {
                c.face = FontLibrary::FaceFor(c.cp, s == Script::Common ? previousFace : primary);
            }
            c.script = s;
            previousFace = c.face;
            previousScript = s;
        }
        // Common characters take the script of the strong neighbour before them, else after them.
        Script carry = Script::Common;
        // Two passes settle the rest. In "12 Да" the forward pass finds nothing before "12 " and
        // leaves it Common; the backward pass then gives it Cyrillic from the letters after it.
        for (Char& c : chars) {
            if (c.script == Script::Common || c.script == Script::Inherited) {
                c.script = carry;
            } else {
                carry = c.script;
            }
        }
        carry = Script::Common;
        for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
            if (it->script == Script::Common) {
                it->script = carry;
            } else {
                carry = it->script;
            }
        }
    }

    // The view points into plain and is void once plain changes.
    std::string_view Bytes(std::size_t a, std::size_t b) const
    {
        if (a >= b) {
            return {};
        }
        const std::size_t from = chars[a].start;
        const std::size_t to = chars[b - 1].start + chars[b - 1].length;
        return std::string_view(plain).substr(from, to - from);
    }

    // Colour does not affect widths, so measuring ignores it. With byColour the span index is
    // compared, so neighbouring spans of equal colour still give separate runs.
    bool SameSegment(const Char& a, const Char& b, bool byColour) const
    {
        return a.face == b.face && a.script == b.script && (!byColour || a.span == b.span);
    }

    // Adds up whole segments rather than single characters, because kerning and shaping can make a
    // run's width differ from the sum of its characters.
    float MeasureRange(std::size_t a, std::size_t b)
    {
        float w = 0.0f;
        std::size_t i = a;
        while (i < b) {
            std::size_t j = i + 1;
            while (j < b && SameSegment(chars[i], chars[j], false)) {
                ++j;
            }
            scratch.assign(Bytes(i, j));
            w += TextLayout::Measure(chars[i].face, style.bold, style.pixelSize, Tag(chars[i].script), scratch);
            i = j;
        }
        return w;
    }

    // True if character i may start a new line. Spaces stay at the end of the line before, so "ab
    // cd" can break only in front of the c.
    bool BreakBefore(std::size_t i, std::size_t lineStart) const
    {
        if (i <= lineStart) {
            return false;
        }
        const char32_t prev = chars[i - 1].cp;
        const char32_t cur = chars[i].cp;
        if (IsSpace(cur)) {
            return false;
        }
        if (IsSpace(prev)) {
            return true;
        }
        // One CJK neighbour is enough. ScriptOf is asked again because Classify has overwritten
        // Inherited in the stored script.
        const bool cjk = chars[i].script == Script::Cjk || chars[i - 1].script == Script::Cjk;
        return cjk && !NoBreakBefore(cur) && !NoBreakAfter(prev) && ScriptOf(cur) != Script::Inherited;
    }

    // Looks at the character before i, so i must be at least 1 and below chars.size().
    bool ClusterBoundary(std::size_t i) const
    {
        const char32_t prev = chars[i - 1].cp;
        const char32_t cur = chars[i].cp;
        return ScriptOf(cur) != Script::Inherited && !ThaiFollowing(cur) && !ThaiLeadingVowel(prev) &&
               !NoBreakBefore(cur);
    }

    std::size_t TrimEnd(std::size_t a, std::size_t b) const
    {
        while (b > a && IsSpace(chars[b - 1].cp)) {
            --b;
        }
        return b;
    }

    // Appends ranges that together cover a to b without gaps, trailing spaces included. An empty
    // paragraph still gives one empty range, which is what keeps a blank line's height.
    void Lines(std::size_t a, std::size_t b, std::vector<std::pair<std::size_t, std::size_t>>& out)
    {
        if (style.wrapWidth < 0.0f || a == b || MeasureRange(a, TrimEnd(a, b)) <= style.wrapWidth) {
            out.emplace_back(a, b);
            return;
        }
        const float limit = style.wrapWidth;
        std::size_t lineStart = a;
        std::size_t unitStart = a;
        // Greedy filling, one unbreakable unit at a time. With a limit of 100 and units about 40,
        // 50 and 30 wide, 40 and 90 fit but 120 does not, so the line ends after the second unit.
        // Trailing spaces do not count towards the limit.
        while (unitStart < b) {
            std::size_t unitEnd = unitStart + 1;
            while (unitEnd < b && !BreakBefore(unitEnd, unitStart)) {
                ++unitEnd;
            }
            const float candidate = MeasureRange(lineStart, TrimEnd(lineStart, unitEnd));
            if (candidate <= limit) {
                unitStart = unitEnd;
                continue;
            }
            // The unit is not consumed here: the next turn tries it again at the start of a new
            // line, where it either fits or has to be cut.
            if (unitStart > lineStart) {
                out.emplace_back(lineStart, unitStart);
                lineStart = unitStart;
                continue;
            }
            // One unit alone is too wide: cut it between clusters, as far in as it fits.
            std::size_t cut = lineStart + 1;
            // The cut starts one character in, so each line takes at least one character and the
            // loop moves on even if the limit is narrower than a glyph.
            for (std::size_t k = lineStart + 1; k < TrimEnd(lineStart, unitEnd); ++k) {
                if (!ClusterBoundary(k)) {
                    continue;
                }
                if (MeasureRange(lineStart, k) > limit) {
                    break;
                }
                cut = k;
            }
            // If not even the first cluster fitted, the cut may lie inside it; moving on to the
            // next boundary keeps a mark with its base, even if the line gets too wide.
            while (cut < unitEnd && !ClusterBoundary(cut)) {
                ++cut;
            }
            out.emplace_back(lineStart, cut);
            lineStart = cut;
            unitStart = cut;
        }
        if (lineStart < b) {
            out.emplace_back(lineStart, b);
        }
    }
};

}  // namespace

void TextLayoutResult::Clear()
{
    lines.clear();
    runs.clear();
    width = height = 0.0f;
    pixelSize = 0;
}

// Gives 0 for empty text, a missing font or a failed measurement, so such a run takes no room on
// the line.
float TextLayout::Measure(int face, bool bold, int pixelSize, const char* script, const std::string& text)
{
    if (text.empty()) {
        return 0.0f;
    }
    TTF_Font* font = FontLibrary::Font(face, bold, pixelSize);
    if (!font) {
        return 0.0f;
    }
    if (FontLibrary::Shaping()) {
        TTF_SetFontScriptName(font, script);
        TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    }
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        return 0.0f;
    }
    return static_cast<float>(w);
}

bool TextLayout::Build(std::string_view text, const TextStyle& style, TextLayoutResult& out)
{
    out.Clear();
    // Set before the checks below, so it is filled in even when Build returns false.
    out.pixelSize = style.pixelSize;
    if (!FontLibrary::Ready()) {
        return false;
    }
    const int primaryFace = style.primaryFace >= 0 ? style.primaryFace : FontLibrary::PrimaryFace();
    // Line metrics come from this font alone, so a fallback face within a line does not change the
    // spacing.
    TTF_Font* primary = FontLibrary::Font(primaryFace, style.bold, style.pixelSize);
    if (!primary) {
        return false;
    }
    Builder b(style);
    if (style.richText) {
        RichText::Parse(text, b.spans);
    } else {
        b.spans.push_back(RichText::Span{std::string(text), std::nullopt});
    }
    for (std::size_t s = 0; s < b.spans.size(); ++s) {
        const std::string& piece = b.spans[s].text;
        std::size_t at = 0;
        while (at < piece.size()) {
            const std::size_t start = at;
            const char32_t cp = Utf8::Next(piece, at);
            if (cp == '\r') {
                continue;
            }
            // plain grows only after the inner loop, so its size is still the offset of this
            // piece. With spans "ab" and "é", the é gets start 2 and length 2.
            b.chars.push_back(Char{cp, b.plain.size() + start, at - start, static_cast<int>(s), 0, Script::Common});
        }
        b.plain += piece;
    }
    b.Classify();

    const float ascent = static_cast<float>(TTF_FontAscent(primary));
    // SDL_ttf reports the descent as a negative number, hence the sign change.
    const float descent = static_cast<float>(-TTF_FontDescent(primary));
    const float lineHeight = static_cast<float>(TTF_FontLineSkip(primary)) * style.lineSpacing;

    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t paragraph = 0;
    // The extra turn at the end closes the last paragraph. Empty text therefore gives one empty
    // line, and "a\n" gives two.
    for (std::size_t i = 0; i <= b.chars.size(); ++i) {
        if (i == b.chars.size() || b.chars[i].cp == '\n') {
            b.Lines(paragraph, i, lines);
            paragraph = i + 1;
        }
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::size_t a = lines[l].first;
        // Spaces at the end of a line are neither drawn nor counted in its width, so they cannot
        // shift centred or right-aligned text.
        const std::size_t e = b.TrimEnd(a, lines[l].second);
        TextLine line;
        // With an ascent of 15 and a line height of 20, the baselines lie at 15, 35 and 55.
        line.baseline = ascent + lineHeight * static_cast<float>(l);
        line.firstRun = static_cast<int>(out.runs.size());
        float x = 0.0f;
        std::size_t i = a;
        while (i < e) {
            std::size_t j = i + 1;
            while (j < e && b.SameSegment(b.chars[i], b.chars[j], true)) {
                ++j;
            }
            TextRun run;
            run.text.assign(b.Bytes(i, j));
            run.face = b.chars[i].face;
            run.script = Tag(b.chars[i].script);
            const auto& colour = b.spans[static_cast<std::size_t>(b.chars[i].span)].colour;
            run.explicitColour = colour.has_value();
            run.colour = colour.value_or(glm::vec4(1.0f));
            run.x = x;
            run.width = Measure(run.face, style.bold, style.pixelSize, run.script, run.text);
            x += run.width;
            out.runs.push_back(std::move(run));
            i = j;
        }
        line.width = x;
        line.runCount = static_cast<int>(out.runs.size()) - line.firstRun;
        out.width = std::max(out.width, x);
        out.lines.push_back(line);
    }
    // Line spacing applies only between lines: ascent 15, descent 5 and line height 24 give 15 + 5
    // + 2 * 24 = 68 for three lines.
    out.height = out.lines.empty() ? 0.0f : ascent + descent + lineHeight * static_cast<float>(out.lines.size() - 1);
    return true;
}

}  // namespace eng
