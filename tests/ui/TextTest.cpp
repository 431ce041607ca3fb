/*
 * Checks the text path from marked-up string to positioned runs to label mesh. The colour tag
 * parser is tested by itself, without fonts. The layout tests build a result directly, then read
 * its lines, each of which names a range in a shared array of runs. The label tests go one level
 * up and watch counters and vertices to see when layout, rasterising and mesh building happen and
 * where the result lands. Language choice and loaded faces live in the static FontLibrary rather
 * than in a test, so tests that depend on them set or reset them first.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/res/Resources.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

namespace uitest {
namespace {

using eng::Label;
using eng::RichText;
using eng::TextLayout;
using eng::TextLayoutResult;
using eng::TextStyle;

// A line holds no text of its own: it names runs firstRun up to, but not including, firstRun +
// runCount, and their texts joined in that order are the line. A line with no runs gives an empty
// string.
std::string LineText(const TextLayoutResult& r, std::size_t line)
{
    std::string out;
    const eng::TextLine& l = r.lines[line];
    for (int i = l.firstRun; i < l.firstRun + l.runCount; ++i) {
        out += r.runs[static_cast<std::size_t>(i)].text;
    }
    return out;
}

// Next takes the position by reference and moves it past the character it decodes; the loop
// changes it nowhere else, so it ends only because of that.
std::vector<char32_t> CodePoints(const std::string& s)
{
    std::vector<char32_t> out;
    std::size_t at = 0;
    while (at < s.size()) {
        out.push_back(eng::Utf8::Next(s, at));
    }
    return out;
}

// A tag that can't be honoured, such as a stray closing tag, a malformed colour or an unsupported
// tag, has to come out as literal text and merge with the text around it into one span. Closing a
// nested colour returns to the outer one, not to no colour.
TEST(RichTextTest, ColourTagsBecomeSpans)
{
    struct Span {
        std::string text;
        // Empty means the span names no colour, which is different from naming white.
        std::optional<std::string> colour;  // as r,g,b,a in 0..255
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Span> spans;
    };
    // Colours are compared as text so that a failure prints readable channel values.
    auto rgba = [](int r, int g, int b, int a) {
        return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a);
    };
    const std::vector<Case> cases = {
        {"plain", "Level 5", {{"Level 5", std::nullopt}}},
        {"one span", "Reach <color=#FFD54A>Level 20</color>!",
         {{"Reach ", std::nullopt}, {"Level 20", rgba(255, 213, 74, 255)}, {"!", std::nullopt}}},
        {"with alpha", "<color=#FF000080>half</color>", {{"half", rgba(255, 0, 0, 128)}}},
        {"nested", "<color=#FF0000>a<color=#00FF00>b</color>c</color>",
         {{"a", rgba(255, 0, 0, 255)}, {"b", rgba(0, 255, 0, 255)}, {"c", rgba(255, 0, 0, 255)}}},
        {"by name", "<color=white>w</color>", {{"w", rgba(255, 255, 255, 255)}}},
        {"left open runs to the end", "a<color=#0000FF>b", {{"a", std::nullopt}, {"b", rgba(0, 0, 255, 255)}}},
        {"a stray closing tag is text", "a</color>b", {{"a</color>b", std::nullopt}}},
        {"a broken colour is text", "<color=#12>x</color>", {{"<color=#12>x</color>", std::nullopt}}},
        {"other tags are text", "<b>x</b> 1 < 2", {{"<b>x</b> 1 < 2", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RichText::Span> spans;
        RichText::Parse(c.text, spans);
        // The loop below indexes both lists with the same i, so a size mismatch has to stop the
        // test here.
        ASSERT_EQ(spans.size(), c.spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text);
            // Must be an ASSERT: the expected colour is dereferenced below whenever the parsed one
            // is set.
            ASSERT_EQ(spans[i].colour.has_value(), c.spans[i].colour.has_value());
            if (spans[i].colour) {
                // Parsed channels are floats from 0 to 1. Scaling and rounding brings them back to
                // bytes, so alpha 80 in hex, stored as 128/255, compares as 128 despite float
                // error.
                const glm::vec4 v = *spans[i].colour * 255.0f;
                EXPECT_EQ(rgba(int(std::lround(v.x)), int(std::lround(v.y)), int(std::lround(v.z)), int(std::lround(v.w))),
                          *c.spans[i].colour);
            }
        }
    }
}

// Fixture for tests that need real fonts. The base set-up runs first, and a skip raised in SetUp
// keeps the test body from running, so a checkout without fonts reports skips instead of failures.
class TextTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        if (!eng::FontLibrary::Ready()) {
            GTEST_SKIP() << "no fonts under assets/Fonts";
        }
    }

    // Lays text out without a label. The face goes in through the style, so the library's current
    // language is not set here. The check is an EXPECT because gtest's ASSERT macros can't be used
    // in a function that returns a value; after a failed build the caller still receives the
    // result and goes on.
    static TextLayoutResult Lay(const std::string& text, float wrap, const char* language = "en", int px = 24)
    {
        TextStyle style;
        style.pixelSize = px;
        style.wrapWidth = wrap;
        style.primaryFace = eng::FontLibrary::FaceForLanguage(language);
        TextLayoutResult out;
        EXPECT_TRUE(TextLayout::Build(text, style, out));
        return out;
    }
};

// The space at a break belongs to neither line, so no line may begin or end with one.
TEST_F(TextTest, WrapsAtSpacesWithinTheWidth)
{
    const std::string text = "Refill your lives for free and keep playing!";
    const TextLayoutResult r = Lay(text, 200.0f);
    ASSERT_GT(r.lines.size(), 1u);
    std::string joined;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        EXPECT_LE(r.lines[i].width, 200.0f) << LineText(r, i);
        const std::string line = LineText(r, i);
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        // Puts back the one space each break swallowed. The source has single spaces throughout,
        // so the result equals it only if no word was cut, lost or repeated.
        joined += (i ? " " : "") + line;
    }
    EXPECT_EQ(joined, text);  // words kept whole
    // Lines sit one line height apart.
    EXPECT_GT(r.lines[1].baseline, r.lines[0].baseline);
    EXPECT_NEAR(r.lines[1].baseline - r.lines[0].baseline, r.lines[2].baseline - r.lines[1].baseline, 0.01f);
}

// Two newlines in a row must leave an empty line between them, so three newlines give four lines,
// the third of them without text.
TEST_F(TextTest, ExplicitBreaksMakeLinesEvenWithoutWrapping)
{
    const TextLayoutResult r = Lay("Enjoying Gecko Getaway?\nPlease rate us!\n\nThanks", -1.0f);
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(LineText(r, 0), "Enjoying Gecko Getaway?");
    EXPECT_EQ(LineText(r, 1), "Please rate us!");
    EXPECT_EQ(LineText(r, 2), "");
    EXPECT_EQ(LineText(r, 3), "Thanks");
}

// Breaks here fall between characters and swallow nothing, so the lines are joined with no
// separator and must give back the source exactly.
TEST_F(TextTest, WrapsScriptsWithoutSpacesBetweenTheirCharacters)
{
    struct Case {
        const char* name;
        const char* language;
        std::string text;
        // Characters that must stay with the one before them, such as closing punctuation or Thai
        // marks and following vowels. The list is empty for the long Latin word, where only the
        // cutting itself is checked.
        std::vector<char32_t> neverStartsALine;
    };
    const std::vector<Case> cases = {
        {"Japanese breaks between characters, not before 、 or ！", "ja", "無料でライフを回復して、プレイを続けよう！",
         {U'、', U'！', U'ー'}},
        {"Chinese", "zh-Hant", "目前沒有可提示的壁虎。免費補滿生命，繼續遊戲！", {U'。', U'，', U'！'}},
        // Thai has no spaces between words: a long run is cut between clusters, never before a mark
        // or a following vowel.
        {"Thai", "th", "ตอนนี้ยังไม่มีตุ๊กแกให้คำใบ้เติมชีวิตฟรีแล้วเล่นต่อเลย",
         {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E38, 0x0E39, 0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C,
          0x0E32, 0x0E33, 0x0E30}},
        {"a word longer than the line", "en", "Supercalifragilisticexpialidocious", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayoutResult r = Lay(c.text, 120.0f, c.language);
        ASSERT_GT(r.lines.size(), 1u);
        std::string joined;
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            const std::string line = LineText(r, i);
            // Guards the front() below, which is undefined on an empty list.
            ASSERT_FALSE(line.empty());
            // One unit of slack over the 120 wrap width.
            EXPECT_LE(r.lines[i].width, 121.0f) << line;
            // The line is decoded first because these characters take several bytes in UTF-8, so
            // its first byte alone could not be compared with the list.
            const char32_t first = CodePoints(line).front();
            for (const char32_t banned : c.neverStartsALine) {
                EXPECT_NE(first, banned) << "line " << i << ": " << line;
            }
            joined += line;
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST_F(TextTest, CharactersMissingFromTheFaceComeFromAnother)
{
    // English in the Latin face, the kana from the Japanese face: two runs.
    const TextLayoutResult mixed = Lay("Level 5 プレイ", -1.0f, "en");
    // Exactly two runs also means that the space between the scripts does not become a run of its
    // own.
    ASSERT_EQ(mixed.runs.size(), 2u);
    EXPECT_EQ(mixed.runs[0].face, eng::FontLibrary::FaceForLanguage("en"));
    EXPECT_EQ(mixed.runs[1].face, eng::FontLibrary::FaceForLanguage("ja"));
    // Kana are expected under the same script tag as Han characters, so this is not a slip for a
    // kana tag.
    EXPECT_STREQ(mixed.runs[1].script, "Hani");
    EXPECT_GT(mixed.runs[1].x, mixed.runs[0].x);
    // Thai runs are shaped as Thai.
    const TextLayoutResult thai = Lay("เล่นต่อ", -1.0f, "th");
    ASSERT_EQ(thai.runs.size(), 1u);
    EXPECT_STREQ(thai.runs[0].script, "Thai");
}

// Codes match whatever their case, and with an underscore or a hyphen. SetLanguage reports whether
// it knew the code; an unknown one such as "nl" returns false, and the primary face is then the
// Latin one.
TEST_F(TextTest, LanguagesPickTheirFaces)
{
    struct Case {
        const char* code;
        const char* face;
        bool known;
    };
    const std::vector<Case> cases = {
        {"JA", "ja", true},         {"ja", "ja", true},       {"ZH_TW", "zh-Hant", true}, {"zh-TW", "zh-Hant", true},
        {"zh-Hans", "zh-Hans", true}, {"CN", "zh-Hans", true}, {"th", "thai", true},      {"KO", "ko", true},
        {"RU", "latin", true},      {"en", "latin", true},    {"Key", "latin", true},     {"nl", "latin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(eng::FontLibrary::SetLanguage(c.code), c.known);
        EXPECT_EQ(eng::FontLibrary::FaceId(eng::FontLibrary::PrimaryFace()), c.face);
    }
}

TEST_F(TextTest, OnlyTheFacesTextIsDrawnWithAreReadFromDisk)
{
    // Earlier tests may already have loaded faces, so the library is reset to make the byte count
    // start from zero. Ready() must then succeed without reading any face data, which the zero
    // check below relies on.
    eng::FontLibrary::Reset();
    ASSERT_TRUE(eng::FontLibrary::Ready());
    EXPECT_EQ(eng::FontLibrary::FaceBytesRead(), 0u);
    Lay("Continue", 0.0f, "en");
    const std::size_t latin = eng::FontLibrary::FaceBytesRead();
    EXPECT_GT(latin, 0u);
    Lay("Continue", 0.0f, "en", 40);  // another size of the same face: nothing more is read
    EXPECT_EQ(eng::FontLibrary::FaceBytesRead(), latin);
    const TextLayoutResult japanese = Lay("\u3064\u3065\u3051\u308b", 0.0f, "ja");
    ASSERT_FALSE(japanese.runs.empty());
    const std::size_t both = eng::FontLibrary::FaceBytesRead();
    // Text in a second face has to raise the count, which shows that the Japanese face was not
    // read along with the Latin one.
    EXPECT_GT(both, latin);
    // The Korean, Chinese and Thai faces were never needed.
    std::size_t onDisk = 0;
    for (const auto& file : std::filesystem::directory_iterator(eng::Resources::Root() / "Fonts")) {
        // The JSON files in the folder are left out of the total.
        if (file.path().extension() != ".json") {
            onDisk += static_cast<std::size_t>(file.file_size());
        }
    }
    // The bound depends on the sizes of the files in the folder: adding or removing faces there
    // shifts it.
    EXPECT_LT(both, onDisk / 2);
}

// Each step compares running counters with the values taken after the first frame, so the expected
// offsets add up in order; inserting or removing a step shifts those after it.
TEST_F(TextTest, LabelsLayOutAgainOnlyWhenWhatTheyShowChanges)
{
    StartRenderer(400, 200);
    eng::Canvas& canvas = MakeCanvas();
    eng::RectTransform& rt = MakeElement(canvas.transform(), "Label", {300, 100});
    auto* label = rt.gameObject().AddComponent<Label>();
    label->SetText("Continue");
    Frame();
    const unsigned layouts = label->layoutCount();
    const std::uint64_t rasters = eng::TextAtlas::RasterCount();
    const unsigned builds = label->meshBuilds();
    // A counter stuck at zero would pass the "unchanged" checks below without proving anything.
    ASSERT_GT(rasters, 0u);

    Frame(5);
    EXPECT_EQ(label->layoutCount(), layouts);
    EXPECT_EQ(eng::TextAtlas::RasterCount(), rasters);
    EXPECT_EQ(label->meshBuilds(), builds);

    // Colour and alpha are drawn, not rasterised.
    label->SetColor({1, 0, 0, 0.5f});
    Frame();
    EXPECT_EQ(label->layoutCount(), layouts);
    EXPECT_EQ(eng::TextAtlas::RasterCount(), rasters);

    // New text, new raster; the old text again comes from the atlas.
    label->SetText("Play");
    Frame();
    EXPECT_EQ(label->layoutCount(), layouts + 1);
    EXPECT_EQ(eng::TextAtlas::RasterCount(), rasters + 1);
    // This change costs a layout too, the second since the baseline, though only the raster count
    // is checked here.
    label->SetText("Continue");
    Frame();
    EXPECT_EQ(eng::TextAtlas::RasterCount(), rasters + 1);

    // Size, wrap width and face are part of what is shown.
    label->SetFontSize(40);
    Frame();
    // Three layouts so far: "Play", "Continue" again, and the new size.
    EXPECT_EQ(label->layoutCount(), layouts + 3);
    // The width goes from 300 to 200 while the text stays the same; the narrower rect alone must
    // cause a layout.
    rt.SetSizeDelta({200, 100});
    Frame();
    EXPECT_EQ(label->layoutCount(), layouts + 4);
    eng::FontLibrary::SetLanguage("ja");
    Frame();
    EXPECT_EQ(label->layoutCount(), layouts + 5);
}

// Finds the bounds of the label's vertices and compares their lower left corner with the place the
// anchor asks for. Coordinates have the rect's centre at the origin and y pointing up, so the 400
// by 200 rect starts at (-200, -100).
TEST_F(TextTest, AlignmentPlacesTheTextInTheRect)
{
    StartRenderer(600, 400);
    eng::Canvas& canvas = MakeCanvas();
    eng::RectTransform& rt = MakeElement(canvas.transform(), "Label", {400, 200});
    auto* label = rt.gameObject().AddComponent<Label>();
    label->SetText("Play");
    struct Case {
        eng::TextAnchor anchor;
        glm::vec2 f;  // where the text's bounds sit: 0 at the left / bottom edge, 1 at the right / top
    };
    const std::vector<Case> cases = {
        {eng::TextAnchor::UpperLeft, {0.0f, 1.0f}},
        {eng::TextAnchor::MiddleCenter, {0.5f, 0.5f}},
        {eng::TextAnchor::LowerRight, {1.0f, 0.0f}},
        {eng::TextAnchor::MiddleLeft, {0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        label->SetAlignment(c.anchor);
        const eng::UIMesh& mesh = label->Mesh(1.0f);
        ASSERT_FALSE(mesh.vertices.empty());
        // The bounds start inside out, so the first vertex replaces both corners.
        glm::vec2 lo{1e9f};
        glm::vec2 hi{-1e9f};
        for (const auto& v : mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        // The raster box of the line, within a few units of the edge it is aligned to.
        const glm::vec2 free = glm::vec2(400, 200) - (hi - lo);
        // The space left over is shared out by the anchor's fraction. Text 60 by 20 leaves 340 by
        // 180: centred, its corner is at (-200 + 170, -100 + 90) = (-30, -10); at the lower right
        // it is at (140, -100).
        const glm::vec2 expectedLo = glm::vec2(-200, -100) + free * c.f;
        EXPECT_NEAR(lo.x, expectedLo.x, 4.0f);
        EXPECT_NEAR(lo.y, expectedLo.y, 8.0f);
    }
}

// No renderer is started: fitting needs only the layout. The size is read after Layout() has run
// for the current text.
TEST_F(TextTest, BestFitShrinksTextIntoItsRect)
{
    eng::Canvas& canvas = MakeCanvas();
    eng::RectTransform& rt = MakeElement(canvas.transform(), "Label", {240, 60});
    auto* label = rt.gameObject().AddComponent<Label>();
    label->SetText("Watch an ad to refill your lives and keep playing!");
    label->SetFontSize(40);
    label->SetBestFit(true, 10, 40);
    const TextLayoutResult& layout = label->Layout();
    EXPECT_LT(label->shownFontSize(), 40.0f);
    EXPECT_GE(label->shownFontSize(), 10.0f);
    EXPECT_LE(layout.height, 60.0f);
    // A short text keeps the largest size.
    label->SetText("OK");
    // Called for its effect: the new text has to be laid out before the shown size is read.
    label->Layout();
    EXPECT_FLOAT_EQ(label->shownFontSize(), 40.0f);
}

TEST_F(TextTest, ColourSpansKeepTheirColourWhateverTheLabelColour)
{
    StartRenderer(400, 200);
    eng::Canvas& canvas = MakeCanvas();
    eng::RectTransform& rt = MakeElement(canvas.transform(), "Label", {380, 100});
    auto* label = rt.gameObject().AddComponent<Label>();
    label->SetText("Reach <color=#FF0000>20</color>");
    label->SetColor({0, 0, 1, 1});
    const eng::UIMesh& mesh = label->Mesh(1.0f);
    int spanVertices = 0;
    int ownVertices = 0;
    for (const auto& v : mesh.vertices) {
        // Zero marks a vertex that carries its own colour from a tag; other vertices take the
        // label's. The label is blue here, so a red vertex can't have got its colour from it.
        if (v.inherit == 0.0f) {
            EXPECT_EQ(v.colour, glm::vec4(1, 0, 0, 1));
            ++spanVertices;
        } else {
            ++ownVertices;
        }
    }
    EXPECT_EQ(spanVertices, 4);  // one quad for "20"
    EXPECT_EQ(ownVertices, 4);   // one quad for "Reach "
}

}  // namespace
}  // namespace uitest
