/*
 * Checks how the interface fits different screens: safe-area anchors and margins, the scale and
 * column of a whole window, the limits of the resolution adapter, and pointer hits. Tests feed in
 * a made-up screen size and safe area through static overrides, add the component under test, run
 * a frame and compare the resulting rectangles or scaler settings. Table-driven tests reset the
 * world after each case so that objects do not pile up. Safe areas are given as x, y, width and
 * height in pixels, with y counted from the bottom.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "WidgetFixture.h"
#include <array>

#include <nlohmann/json.hpp>

#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISpace.h"
#include "UI/Framework/QZGraphicRaycaster.h"
#include "UI/Framework/SafeAreaAdapter.h"
#include "UI/Framework/SafeAreaMargin.h"
#include "UI/Framework/UIResolutionAdapter.h"
#include "UI/Framework/UniversalUIAdapter.h"
#include "UI/Framework/UIRootTwoD.h"

using SafeAreaPlugin::SafeAreaAdapter;
using SafeAreaPlugin::SafeAreaType;

namespace {

class ScreenAdapt : public widgettest::WidgetTest {
protected:
    void TearDown() override
    {
        // The override is static, so without this a later test would inherit the last safe area.
        SafeAreaAdapter::SetSafeAreaOverride(std::nullopt);
        WidgetTest::TearDown();
    }

    // A phone screen with its safe area, and a full-screen panel under a root canvas.
    eng::RectTransform& Phone(glm::vec2 screen, glm::vec4 safeArea)
    {
        // Both overrides are in place before the panel exists, so a component added to it sees
        // this phone from its first frame.
        eng::Canvas::SetScreenSizeOverride(screen);
        SafeAreaAdapter::SetSafeAreaOverride(safeArea);
        eng::Canvas& canvas = MakeCanvas();
        return MakeElement(canvas.transform(), "Panel", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    }
};

// Each safe area is turned into anchor fractions of the screen, and insets that the type does not
// cover are ignored. For 40, 60, 1000, 2240 on 1080 x 2400 the insets are left 40, bottom 60,
// right 1080 - 1040 = 40 and top 2400 - 2300 = 100, so the full-screen type gives a maximum y of 1
// - 100 / 2400.
TEST_F(ScreenAdapt, SafeAreaAnchorsKeepOnlyTheChosenInsets)
{
    struct Case {
        const char* name;
        SafeAreaType type;
        bool useBottomOnly;
        float minBottom;
        glm::vec4 safeArea;  // x, y, w, h on a 1080 x 2400 screen
        glm::vec2 anchorMin;
        glm::vec2 anchorMax;
    };
    const Case cases[] = {
        {"notch, top only", SafeAreaType::TopOnly, false, 0, {0, 0, 1080, 2300}, {0, 0}, {1, 1 - 100.0f / 2400}},
        {"notch and bar, top only", SafeAreaType::TopOnly, false, 0, {0, 60, 1080, 2240}, {0, 0}, {1, 1 - 100.0f / 2400}},
        {"full screen keeps all four", SafeAreaType::FullScreen, false, 0, {40, 60, 1000, 2240},
         {40.0f / 1080, 60.0f / 2400}, {1 - 40.0f / 1080, 1 - 100.0f / 2400}},
        {"sides only", SafeAreaType::SidesOnly, false, 0, {40, 60, 1000, 2240}, {40.0f / 1080, 0}, {1 - 40.0f / 1080, 1}},
        {"bottom only", SafeAreaType::BottomOnly, false, 0, {40, 60, 1000, 2240}, {0, 60.0f / 2400}, {1, 1}},
        {"custom bottom", SafeAreaType::Custom, true, 0, {40, 60, 1000, 2240}, {0, 60.0f / 2400}, {1, 1}},
        {"custom bottom minimum without inset", SafeAreaType::Custom, true, 20, {0, 0, 1080, 2300},
         {0, 20.0f / 2400}, {1, 1}},
        {"custom bottom inset above minimum", SafeAreaType::Custom, true, 20, {0, 60, 1080, 2240},
         {0, 60.0f / 2400}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RectTransform& panel = Phone({1080, 2400}, c.safeArea);
        auto* adapter = panel.gameObject().AddComponent<SafeAreaAdapter>();
        adapter->safeAreaType = c.type;
        // The custom type goes by its separate flags, so turning three of them off leaves the
        // bottom inset alone.
        if (c.useBottomOnly) {
            adapter->useTop = adapter->useLeft = adapter->useRight = false;
        }
        // The minimum acts as a floor and is not added to the inset: an inset of 0 with a minimum
        // of 20 gives 20, while 60 with 20 stays 60.
        adapter->minBottomMargin = c.minBottom;
        Frame();
        EXPECT_TRUE(uitest::NearVec(panel.anchorMin(), c.anchorMin, 1e-5f));
        EXPECT_TRUE(uitest::NearVec(panel.anchorMax(), c.anchorMax, 1e-5f));
        // With zero offsets the panel's edges lie exactly on its anchors, so the anchors alone
        // describe the result.
        EXPECT_TRUE(uitest::NearVec(panel.offsetMin(), {0, 0}));
        EXPECT_TRUE(uitest::NearVec(panel.offsetMax(), {0, 0}));
        eng::World::Get().Reset();
    }
}

// A window laid out by the rules: content in a column, a top bar and a bottom tab bar each in a safe-area
// container, under the UI root's layer canvas.
constexpr const char* RULED_WINDOW = R"({
  "name": "Win", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
  "children": [{
    "name": "Root", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "ColumnFitter"}],
    "children": [
      {"name": "TopWindow", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "SafeAreaAdapter", "safeAreaType": "TopOnly"}],
       "children": [{"name": "Bar", "components": [
         {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 120]}]}]},
      {"name": "Bottom", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "SafeAreaAdapter", "safeAreaType": "BottomOnly"}],
       "children": [{"name": "TabBar", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 140]}]}]}
    ]}]
})";

// An element's rectangle on the screen: lower-left corner and size in pixels, y up.
glm::vec4 OnScreen(const eng::RectTransform& rt, const eng::Canvas& canvas)
{
    // Corner 0 is taken as the lower left and corner 2 as the upper right. That is enough for an
    // unrotated rectangle, whose size is the difference of the two.
    std::array<glm::vec3, 4> c{};
    rt.GetWorldCorners(c);
    const glm::vec2 lo = eng::UISpace::CanvasToScreen(canvas, {c[0].x, c[0].y});
    const glm::vec2 hi = eng::UISpace::CanvasToScreen(canvas, {c[2].x, c[2].y});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The expected scale is the smaller of safe width / 750 and safe height / 1334, capped at 2. On
// the 20:9 phone that is min(1080 / 750, 2244 / 1334) = min(1.44, 1.68) = 1.44. The 4K portrait
// screen would reach about 2.88 and is held at 2.
TEST_F(ScreenAdapt, EveryScreenShapeShowsTheDesignAreaWithTheBarsInsideTheSafeArea)
{
    struct Case {
        const char* name;
        glm::vec2 screen;
        glm::vec4 insets;  // left, top, right, bottom pixels
        float scale;       // pixels per interface unit
    };
    const Case cases[] = {
        {"design phone", {750, 1334}, {0, 0, 0, 0}, 1.0f},
        {"20:9 phone with a notch and a home bar", {1080, 2400}, {0, 88, 0, 68}, 1.44f},
        {"19.5:9 phone", {1125, 2436}, {0, 132, 0, 102}, 1.5f},
        {"4:3 tablet, its status bar taking a little height", {1536, 2048}, {0, 40, 0, 0}, 2008.0f / 1334},
        {"2:3 phone", {640, 960}, {0, 0, 0, 0}, 960.0f / 1334},
        {"desktop window", {1920, 1080}, {0, 0, 0, 0}, 1080.0f / 1334},
        {"small desktop window", {1280, 720}, {0, 0, 0, 0}, 720.0f / 1334},
        {"phone turned, notch at the side", {2400, 1080}, {88, 0, 0, 40}, 1040.0f / 1334},
        {"design phone with made-up insets", {750, 1334}, {0, 88, 0, 68}, 1178.0f / 1334},
        {"small desktop window with made-up insets", {1280, 720}, {0, 88, 0, 68}, 564.0f / 1334},
        {"4K portrait, at the largest scale", {2160, 3840}, {0, 0, 0, 0}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Canvas::SetScreenSizeOverride(c.screen);
        const glm::vec4 in = c.insets;
        // Reorders the insets (left, top, right, bottom) into a rectangle measured from the lower
        // left. For 1080 x 2400 with 88 at the top and 68 at the bottom this gives 0, 68, 1080,
        // 2244.
        SafeAreaAdapter::SetSafeAreaOverride(glm::vec4(in.x, in.w, c.screen.x - in.x - in.z, c.screen.y - in.y - in.w));
        UIRootTwoD& root = UIRootTwoD::Ensure();
        eng::GameObject* layer = root.LayerCanvas(WindowType::Normal);
        ASSERT_NE(layer, nullptr);
        eng::GameObject* win = eng::Prefab::Instantiate(
            std::make_shared<const nlohmann::json>(nlohmann::json::parse(RULED_WINDOW)), &layer->transform());
        ASSERT_NE(win, nullptr);
        Frame(2);

        const eng::Canvas& canvas = *layer->GetComponent<eng::Canvas>();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        // The safe area in interface units. Below the cap one side comes out at the design size
        // itself, hence the small tolerance in the checks that follow.
        const glm::vec2 safe = (c.screen - glm::vec2(in.x + in.z, in.y + in.w)) / c.scale;
        if (c.scale < 2.0f) {
            EXPECT_GE(safe.x, 750 - 0.01f) << "the design width is in the safe area";
            EXPECT_GE(safe.y, 1334 - 0.01f) << "the design height is in the safe area";
        }

        const auto find = [&](const char* path) { return win->transform().Find(path)->gameObject().GetComponent<eng::RectTransform>(); };
        const glm::vec4 column = OnScreen(*find("Root"), canvas);
        // The column is never wider than three quarters of the screen height: 1920 x 1080 gives
        // 810 pixels, while a 1080 x 2400 phone keeps its full 1080. Both this limit and the
        // centring use the whole screen, so a notch at the side does not shift the column.
        const float columnWidth = std::min(c.screen.x, 0.75f * c.screen.y);
        EXPECT_NEAR(column.z, columnWidth, 0.05f);
        EXPECT_NEAR(column.x + column.z / 2, c.screen.x / 2, 0.05f) << "the column is centred";

        const glm::vec4 bar = OnScreen(*find("Root/TopWindow/Bar"), canvas);
        // The bar's lower edge plus its height is its top edge, which must meet the lower end of
        // the top inset.
        EXPECT_NEAR(bar.y + bar.w, c.screen.y - in.y, 0.05f) << "the top bar sits under the top inset";
        // Bar heights are authored in interface units, so on screen they grow with the scale: 120
        // units at 1.44 are 172.8 pixels.
        EXPECT_NEAR(bar.w, 120 * c.scale, 0.05f);
        EXPECT_NEAR(bar.z, columnWidth, 0.05f) << "and spans the column";
        const glm::vec4 tab = OnScreen(*find("Root/Bottom/TabBar"), canvas);
        EXPECT_NEAR(tab.y, in.w, 0.05f) << "the tab bar sits on the bottom inset";
        EXPECT_NEAR(tab.w, 140 * c.scale, 0.05f);
        EXPECT_NEAR(tab.z, columnWidth, 0.05f);
        eng::World::Get().Reset();
    }
}

// The adapter reacts to a changed safe area, not to a changed screen size alone.
TEST_F(ScreenAdapt, RotationReappliesOnlyWhenTheSafeAreaChanged)
{
    eng::RectTransform& panel = Phone({1080, 2400}, {0, 0, 1080, 2300});
    auto* adapter = panel.gameObject().AddComponent<SafeAreaAdapter>();
    adapter->safeAreaType = SafeAreaType::TopOnly;
    Frame();
    const glm::vec2 portraitMax = panel.anchorMax();

    // Turned, but the device reports the same safe area: nothing is redone.
    eng::Canvas::SetScreenSizeOverride(glm::vec2(2400, 1080));
    Frame();
    // Had the old rectangle been applied to the new height of 1080, the top anchor would have
    // become 2300 / 1080, about 2.13.
    EXPECT_TRUE(uitest::NearVec(panel.anchorMax(), portraitMax));

    // Turned back with a new safe area: applied for the new screen.
    SafeAreaAdapter::SetSafeAreaOverride(glm::vec4(0, 0, 1080, 2280));
    // Both overrides change before the next frame, so the adapter never sees the new area with the
    // old screen. The top inset is now 2400 - 2280 = 120.
    eng::Canvas::SetScreenSizeOverride(glm::vec2(1080, 2400));
    Frame();
    EXPECT_TRUE(uitest::NearVec(panel.anchorMax(), {1, 1 - 120.0f / 2400}, 1e-5f));
}

TEST_F(ScreenAdapt, AdapterWithoutRectangleLogsAndLeavesThingsAlone)
{
    // The capture starts before the component is added, so the message is caught whether it is
    // logged on adding or during the frame.
    LogCapture log;
    eng::GameObject* plain = eng::GameObject::Create("NoRect");
    plain->AddComponent<SafeAreaAdapter>();
    Frame();
    EXPECT_TRUE(log.Contains("SafeAreaAdapter需要RectTransform组件!"));
}

// Unlike the adapter, the margin moves offsets and not anchors. The insets are left 40, bottom 60,
// right 40 and top 100. With the left inset switched off, the left edge still gets its extra 5,
// and the bottom becomes 60 + 6 = 66. Right and top are negative because they pull the upper
// corner inwards.
TEST_F(ScreenAdapt, MarginPushesEdgesInByInsetsPlusOffsets)
{
    eng::RectTransform& panel = Phone({1080, 2400}, {40, 60, 1000, 2240});
    auto* margin = panel.gameObject().AddComponent<SafeAreaPlugin::SafeAreaMargin>();
    margin->useLeftMargin = false;
    margin->additionalOffset = {5, 6, 7, 8};
    Frame();
    EXPECT_TRUE(uitest::NearVec(panel.offsetMin(), {5, 66}));
    EXPECT_TRUE(uitest::NearVec(panel.offsetMax(), {-(40 + 7), -(100 + 8)}));
}

// The adapter compares the screen with a 1920 x 1080 reference and allows scales from 0.5 to 2.
// Outside that range it replaces the reference with screen / limit, which makes the width and
// height ratios both equal the limit, whatever the match mode. For 720 x 1280 matched by width,
// 720 / 1920 = 0.375 is too small, so the reference becomes 1440 x 2560.
TEST_F(ScreenAdapt, ResolutionAdapterKeepsReferenceWithinLimitsAndMovesItOutside)
{
    using SafeAreaPlugin::ResolutionAdaptMode;
    struct Case {
        const char* name;
        ResolutionAdaptMode mode;
        glm::vec2 screen;
        float expectedScale;       // the adapter's own estimate
        glm::vec2 expectedReference;  // what the scaler is left with
        eng::CanvasScaler::ScreenMatchMode match;
        float matchValue;
    };
    using M = eng::CanvasScaler::ScreenMatchMode;
    // The expected scale is the estimate before limiting, so it can lie outside 0.5 to 2. The
    // blend case mixes 0.375 and 1.185 half and half to about 0.78, which is in range and keeps
    // the reference.
    const Case cases[] = {
        {"blend within limits", ResolutionAdaptMode::MatchWidthOrHeight, {720, 1280},
         0.375f + (1280.0f / 1080 - 0.375f) * 0.5f, {1920, 1080}, M::MatchWidthOrHeight, 0.5f},
        {"width below the minimum", ResolutionAdaptMode::MatchWidth, {720, 1280}, 0.375f, {720 / 0.5f, 1280 / 0.5f},
         M::MatchWidthOrHeight, 0.0f},
        {"height", ResolutionAdaptMode::MatchHeight, {720, 1280}, 1280.0f / 1080, {1920, 1080}, M::MatchWidthOrHeight,
         1.0f},
        {"expand above the maximum", ResolutionAdaptMode::Expand, {7680, 4320}, 4.0f, {7680 / 2.0f, 4320 / 2.0f},
         M::Expand, 0.5f},
        // Expanding shows the whole reference: the smaller scale is the one drawn and the one limited.
        {"expand on a tall phone, below the minimum", ResolutionAdaptMode::Expand, {720, 1280}, 0.375f,
         {720 / 0.5f, 1280 / 0.5f}, M::Expand, 0.5f},
        {"expand on a very wide screen, whose larger scale is above the maximum", ResolutionAdaptMode::Expand,
         {4000, 1080}, 1.0f, {1920, 1080}, M::Expand, 0.5f},
        // Shrinking fills the screen: the larger scale.
        {"shrink", ResolutionAdaptMode::Shrink, {720, 1280}, 1280.0f / 1080, {1920, 1080}, M::Shrink, 0.5f},
        {"shrink above the maximum", ResolutionAdaptMode::Shrink, {1080, 4800}, 4800.0f / 1080,
         {1080 / 2.0f, 4800 / 2.0f}, M::Shrink, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Canvas::SetScreenSizeOverride(c.screen);
        eng::GameObject* go = eng::GameObject::Create("Canvas");
        go->AddComponent<eng::RectTransform>();
        go->AddComponent<eng::Canvas>();
        auto* adapter = go->AddComponent<SafeAreaPlugin::UIResolutionAdapter>();
        adapter->adaptMode = c.mode;
        Frame();
        const eng::CanvasScaler* scaler = go->GetComponent<eng::CanvasScaler>();
        ASSERT_NE(scaler, nullptr) << "a missing scaler is added";
        EXPECT_NEAR(adapter->CalculateCurrentScale(), c.expectedScale, 1e-3f);
        EXPECT_EQ(scaler->uiScaleMode, eng::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->screenMatchMode, c.match);
        // The match value is compared just for the mode that uses it, so the 0.5 in the expand and
        // shrink rows is a filler.
        if (c.match == M::MatchWidthOrHeight) {
            EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.matchValue);
        }
        EXPECT_TRUE(uitest::NearVec(scaler->referenceResolution, c.expectedReference, 1e-2f));
        eng::World::Get().Reset();
    }
}

TEST_F(ScreenAdapt, RegainingFocusReappliesBothAdapters)
{
    eng::RectTransform& panel = Phone({720, 1280}, {0, 0, 720, 1280});
    eng::GameObject& go = panel.gameObject();
    auto* safe = go.AddComponent<SafeAreaAdapter>();
    // Automatic updates are off in both adapters, so that a later change can be put down to the
    // focus event.
    safe->adaptOnOrientationChange = false;
    auto* resolution = go.AddComponent<SafeAreaPlugin::UIResolutionAdapter>();
    resolution->autoAdaptOnResolutionChange = false;
    go.AddComponent<SafeAreaPlugin::UniversalUIAdapter>();
    Frame();

    eng::Canvas::SetScreenSizeOverride(glm::vec2(360, 640));
    SafeAreaAdapter::SetSafeAreaOverride(glm::vec4(0, 0, 360, 600));
    Frame();
    // A frame has passed with the new screen and safe area, yet the panel still fills its parent:
    // the switches above hold.
    EXPECT_TRUE(uitest::NearVec(panel.anchorMax(), {1, 1}));

    // The broadcast takes effect at once, with no frame in between. The top inset is now 640 - 600
    // = 40.
    eng::World::Get().BroadcastFocus(true);
    EXPECT_TRUE(uitest::NearVec(panel.anchorMax(), {1, 1 - 40.0f / 640}, 1e-5f));
    // At the first size, 720 x 1280, the same rule gives a reference of 1440 x 2560, so 720 x 1280
    // shows that the scaler was worked out again.
    EXPECT_TRUE(uitest::NearVec(resolution->Scaler()->referenceResolution, {720, 1280}, 1e-2f))
        << "0.1875 is below the minimum 0.5, so the reference moves to the screen / 0.5";
}

// The two buttons share a size and a position, and the one created later lies on top and must take
// the click alone.
TEST_F(ScreenAdapt, OnlyTheUpperOfTwoOverlappingButtonsIsPressed)
{
    eng::Canvas& canvas = MakeCanvas();
    canvas.gameObject().AddComponent<QZGraphicRaycaster>();
    int lowerClicks = 0;
    int upperClicks = 0;
    for (auto [name, counter] : {std::pair{"Lower", &lowerClicks}, std::pair{"Upper", &upperClicks}}) {
        eng::RectTransform& rt = MakeElement(canvas.transform(), name, {200, 100});
        rt.gameObject().AddComponent<eng::Image>();
        // The listener copies the pointer, not the loop variable, and the counters outlive the
        // clicks, so each button raises its own count.
        rt.gameObject().AddComponent<eng::Button>()->onClick.AddListener([counter] { ++*counter; });
    }
    eng::GameObject* es = eng::GameObject::Create("EventSystem");
    auto* events = es->AddComponent<eng::EventSystem>();
    Frame();

    // Half of 750 x 1334, a point that both buttons cover.
    const glm::vec2 centre{375, 667};
    // A click needs both halves, so the same pointer goes down and up at one spot.
    events->PointerDown(0, centre);
    events->PointerUp(0, centre);
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);

    // The raycaster is called directly here, with an x of -5 lying just past the left edge of the
    // screen.
    eng::RaycastResult hit;
    EXPECT_FALSE(canvas.gameObject().GetComponent<QZGraphicRaycaster>()->Raycast(canvas, {-5, 667}, hit))
        << "a pointer off the screen hits nothing";
}

}  // namespace
