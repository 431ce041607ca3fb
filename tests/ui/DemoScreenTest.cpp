// Draws a sample screen headless as gecko-ui-demo.png, kept to look at in the folder named by GECKO_TEST_PICTURES.
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace uitest {
namespace {

using eng::Image;
using eng::Label;
using eng::RectTransform;
using eng::TextAnchor;

// An empty sprite name leaves the sprite unset, which is how the background gets its flat colour.
// The image is returned so that callers can go on to set fills.
Image& AddImage(RectTransform& rt, const std::string& sprite, Image::Type type = Image::Type::Simple,
                glm::vec4 colour = glm::vec4(1.0f))
{
    auto* image = rt.gameObject().AddComponent<Image>();
    if (!sprite.empty()) {
        image->SetSprite(sprite);
    }
    image->SetType(type);
    image->SetColor(colour);
    return *image;
}

// Returns the label so that a caller can add what few labels need, such as bold, an outline or a
// shadow. The language is passed on for the samples, which name one each.
Label& AddLabel(RectTransform& rt, const std::string& text, float size, TextAnchor align = TextAnchor::MiddleCenter,
                glm::vec4 colour = glm::vec4(1.0f), const std::string& language = {})
{
    auto* label = rt.gameObject().AddComponent<Label>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(align);
    label->SetColor(colour);
    label->SetLanguage(language);
    return *label;
}

class DemoScreenTest : public UITest {};

// Builds the whole screen from code, draws it, saves it, and reads the saved file back. Most of
// the picture is for a person to judge; the checks cover the number of draw calls and the fill of
// the progress bar.
TEST_F(DemoScreenTest, SampleScreenDrawsHeadless)
{
    // The screen is mostly text, so without fonts the test is skipped rather than failed.
    if (!eng::FontLibrary::Ready()) {
        GTEST_SKIP() << "no fonts under assets/Fonts";
    }
    StartRenderer(750, 1334);
    // The canvas has the same size as the renderer, so one canvas unit is one pixel. The pixel
    // positions at the end rely on that.
    eng::Canvas& canvas = MakeCanvas("Canvas", glm::vec2(750, 1334));
    eng::Transform& root = canvas.transform();

    // A zero size with anchors from corner to corner stretches the element over its parent. The
    // button captions, the bar's fill and the day numbers use the same form.
    RectTransform& bg = MakeElement(root, "Background", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    AddImage(bg, "", Image::Type::Simple, {0.10f, 0.22f, 0.16f, 1.0f});

    RectTransform& panel = MakeElement(root, "Panel", {690, 700}, {0, 250});
    AddImage(panel, "UI/panel_window", Image::Type::Sliced);
    RectTransform& title = MakeElement(panel.transform(), "Title", {600, 70}, {0, -20}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1});
    Label& titleLabel = AddLabel(title, "Gecko Getaway", 52, TextAnchor::MiddleCenter, {1.0f, 0.95f, 0.8f, 1.0f});
    titleLabel.SetBold(true);
    titleLabel.SetOutline(Label::Effect{{0.2f, 0.1f, 0.05f, 1.0f}, {2, 2}});

    // The same line in six languages, each in its own face.
    struct Sample {
        const char* language;
        const char* text;
    };
    const std::vector<Sample> samples = {
        {"en", "Refill your lives for free and keep playing!"},
        {"ja", "無料でライフを回復して、プレイを続けよう！"},
        {"th", "เติมชีวิตฟรีแล้วเล่นต่อเลย!"},
        {"ko", "무료로 생명을 채우고 계속 플레이하세요!"},
        {"ru", "Восстанови жизни бесплатно и играй дальше!"},
        {"zh-Hant", "免費補滿生命，繼續遊戲！"},
    };
    // Six rows of 70 with five gaps of 8 take 460, which fits in the 480 given here.
    RectTransform& list = MakeElement(panel.transform(), "List", {620, 480}, {0, -100}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1});
    auto* column = list.gameObject().AddComponent<eng::VerticalLayoutGroup>();
    column->spacing = 8;
    for (const Sample& s : samples) {
        // No position is given, because the column's layout group places the rows.
        RectTransform& row = MakeElement(list.transform(), s.language, {620, 70});
        AddImage(row, "UI/rounded_white", Image::Type::Sliced, {0.55f, 0.40f, 0.20f, 0.15f});
        // With stretched anchors the size is relative to the parent: -24 makes the text 24
        // narrower than its row.
        RectTransform& text = MakeElement(row.transform(), "Text", {-24, 0}, {0, 0}, {0, 0}, {1, 1});
        AddLabel(text, s.text, 28, TextAnchor::MiddleLeft, {0.22f, 0.16f, 0.10f, 1.0f}, s.language);
    }
    RectTransform& rich = MakeElement(panel.transform(), "Rich", {620, 60}, {0, 30}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0});
    AddLabel(rich, "Reach <color=#E0602A>Level 20</color> to unlock the daily challenge!", 26, TextAnchor::MiddleCenter,
             {0.22f, 0.16f, 0.10f, 1.0f});

    // Buttons: sliced, the last one disabled.
    RectTransform& buttons = MakeElement(root, "Buttons", {690, 110}, {0, -150});
    // Three buttons of 210 with two gaps of 20 take 670 of the 690, and the group centres them.
    auto* row = buttons.gameObject().AddComponent<eng::HorizontalLayoutGroup>();
    row->spacing = 20;
    row->childAlignment = TextAnchor::MiddleCenter;
    const std::vector<std::pair<std::string, std::string>> looks = {
        {"UI/btn_primary", "Play"}, {"UI/btn_secondary", "Continue"}, {"UI/btn_blue", "Settings"}};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        RectTransform& b = MakeElement(buttons.transform(), looks[i].second, {210, 100});
        AddImage(b, looks[i].first, Image::Type::Sliced);
        auto* button = b.gameObject().AddComponent<eng::Button>();
        // Index 2 is "Settings", the disabled one.
        button->SetInteractable(i != 2);
        RectTransform& caption = MakeElement(b.transform(), "Text", {0, 0}, {0, 4}, {0, 0}, {1, 1});
        AddLabel(caption, looks[i].second, 34).SetShadow(Label::Effect{{0, 0, 0, 0.35f}, {0, -3}});
    }

    // A progress bar filled to 60 %, its fill cut from the sliced shape.
    RectTransform& bar = MakeElement(root, "Bar", {600, 48}, {0, -250});
    AddImage(bar, "UI/bar_back", Image::Type::Sliced);
    RectTransform& fill = MakeElement(bar.transform(), "Fill", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    Image& fillImage = AddImage(fill, "UI/bar_fill", Image::Type::Filled);
    fillImage.SetFillMethod(Image::FillMethod::Horizontal);
    fillImage.SetSlicedFill(true);
    // 360 of the bar's 600 units are filled, counted from the left edge.
    fillImage.SetFillAmount(0.6f);

    // A radial timer at 70 %.
    RectTransform& dial = MakeElement(root, "Dial", {110, 110}, {-290, -380});
    Image& dialImage = AddImage(dial, "UI/circle_white", Image::Type::Filled, {1.0f, 0.84f, 0.3f, 1.0f});
    dialImage.SetFillMethod(Image::FillMethod::Radial360);
    dialImage.SetFillOrigin(static_cast<int>(Image::Origin360::Top));
    dialImage.SetFillAmount(0.7f);

    // A month: 7 x 6 cells, clipped by a mask along its lower edge.
    RectTransform& month = MakeElement(root, "Month", {430, 350}, {60, -480});
    month.gameObject().AddComponent<eng::RectMask>();
    auto* grid = month.gameObject().AddComponent<eng::GridLayoutGroup>();
    grid->cellSize = {56, 56};
    grid->spacing = {6, 6};
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 7;
    grid->childAlignment = TextAnchor::UpperCenter;
    for (int d = 0; d < 42; ++d) {
        RectTransform& cell = MakeElement(month.transform(), "Day" + std::to_string(d), {56, 56});
        // Three cells come before the month and eight after it, which leaves 31 days: cell 3 is
        // day 1 and cell 33 is day 31.
        const bool inMonth = d >= 3 && d < 34;
        // Cell 17 is day 15, drawn as the selected one.
        AddImage(cell, d == 17 ? "UI/day_select" : inMonth ? "UI/day_cell" : "UI/day_locked", Image::Type::Sliced);
        RectTransform& num = MakeElement(cell.transform(), "Num", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        // Cells outside the month show the neighbouring months' days: 28 to 30 in front, and 1 to
        // 8 behind.
        AddLabel(num, std::to_string(inMonth ? d - 2 : (d < 3 ? 28 + d : d - 33)), 24, TextAnchor::MiddleCenter,
                 inMonth ? glm::vec4(0.15f, 0.15f, 0.15f, 1.0f) : glm::vec4(0.85f, 0.85f, 0.85f, 1.0f));
    }
    // A faded badge: alpha groups multiply.
    RectTransform& badge = MakeElement(root, "Badge", {110, 110}, {-290, -540});
    badge.gameObject().AddComponent<eng::AlphaGroup>()->alpha = 0.5f;
    AddImage(badge, "UI/icon_heart");

    Frame(2);
    const std::filesystem::path out = OutputPath("gecko-ui-demo.png");
    ASSERT_TRUE(eng::Renderer::SaveScreenshot(out));
    const eng::UIRenderer::Stats& stats = eng::UIRenderer::LastFrame();
    std::printf("demo: %d graphics in %d draw calls, %d triangles -> %s\n", stats.graphics, stats.drawCalls,
                stats.triangles, out.string().c_str());
    // Asks for batching: on average more than four graphics must share a draw call. With 100
    // graphics, for example, at most 24 calls pass.
    EXPECT_LT(stats.drawCalls, stats.graphics / 4);

    // Loaded from the saved file, so the checks below cover the writing of the picture as well as
    // the drawing.
    const Picture picture(out);
    ASSERT_TRUE(picture.Valid());
    // The bar: filled at 30 % of its length, empty at 90 %.
    const int barY = 667 + 250;
    // The bar is 600 wide around x = 375, so it starts at 75; 180 and 540 are 30 % and 90 % of its
    // length. The canvas counts y upwards and the picture downwards, which is why the bar at -250
    // is found at 667 + 250.
    const SDL_Color filled = picture.At(75 + 180, barY);
    const SDL_Color empty = picture.At(75 + 540, barY);
    // Compares brightness in red and green rather than exact colours, so the sprites can change as
    // long as the fill stays brighter than the track.
    EXPECT_GT(filled.g + filled.r, empty.g + empty.r) << "fill looks no different from the empty track";
}

}  // namespace
}  // namespace uitest
