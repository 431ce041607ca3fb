/*
 * Checks where elements end up on a canvas: anchors, pivots and offsets, scaling to the screen,
 * the fitters, and conversion between screen and element coordinates. A test builds a small tree,
 * usually runs the layout pass, then compares world corners or anchored positions with numbers
 * worked out by hand. The canvas origin is its centre and y points up, so a 750 x 1334 canvas has
 * its top edge at 667. Changes to screen size, parent size or parent are followed by another pass,
 * and the tests fix which values that pass may alter.
 */
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "UIFixture.h"
#include "engine/core/Prefab.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ColumnFitter.h"
#include "engine/ui/UISpace.h"

namespace uitest {
namespace {

using eng::RectTransform;
using eng::UISpace;

// Lower-left corner and size of an element in canvas space.
struct Placed {
    glm::vec2 min;
    glm::vec2 size;
};

// Takes the size from two opposite corners, index 0 at the lower left and 2 at the upper right, so
// the result is meaningful only for elements that are not rotated.
Placed PlacedOf(const RectTransform& rt)
{
    std::array<glm::vec3, 4> c{};
    rt.GetWorldCorners(c);
    return {{c[0].x, c[0].y}, {c[2].x - c[0].x, c[2].y - c[0].y}};
}

class RectLayoutTest : public UITest {};

TEST_F(RectLayoutTest, AnchorsPivotAndOffsetsPlaceTheRectInItsParent)
{
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Placed expected;
    };
    // The parent is 400 x 300 at the centre of the canvas: it spans (-200, -150) to (200, 150).
    const std::vector<Case> cases = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {{-50, -25}, {100, 50}}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {10, -20}, {{-190, 80}, {100, 50}}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {{-190, -130}, {380, 260}}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 60}, {0, 0}, {{-200, 90}, {400, 60}}},
        {"bottom-right badge", {1, 0}, {1, 0}, {1, 0}, {30, 30}, {-5, 5}, {{165, -145}, {30, 30}}},
        {"pivot at its own corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 40}, {0, 0}, {{0, 0}, {80, 40}}},
        {"stretched, offset", {0, 0}, {1, 0}, {0.5f, 0}, {-100, 50}, {10, 20}, {{-140, -130}, {300, 50}}},
    };
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& parent = MakeElement(canvas.transform(), "Parent", {400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The elements of earlier cases stay under the parent; siblings do not influence each
        // other without a layout group.
        RectTransform& rt = MakeElement(parent.transform(), c.name, c.sizeDelta, c.anchored, c.anchorMin, c.anchorMax,
                                        c.pivot);
        eng::UILayout::Update();
        const Placed p = PlacedOf(rt);
        EXPECT_TRUE(NearVec(p.min, c.expected.min));
        EXPECT_TRUE(NearVec(p.size, c.expected.size));
        // The layout pass must leave the authored offset as it was.
        EXPECT_TRUE(NearVec(rt.anchoredPosition(), c.anchored));
    }
}

TEST_F(RectLayoutTest, ScalerFitsTheReferenceResolutionToOtherScreens)
{
    using Mode = eng::CanvasScaler::ScreenMatchMode;
    struct Case {
        const char* name;
        glm::vec2 screen;
        Mode mode;
        float match;
        float scale;
    };
    // The tall phone has ratios 1125 / 750 = 1.5 and 2436 / 1334 = 1.82609. A match of 0 takes the
    // width's ratio, 1 the height's, and 0.5 the square root of their product, 1.65503. Expand
    // takes the smaller ratio and Shrink the larger; the match value plays no part in either.
    const std::vector<Case> cases = {
        {"the reference itself", {750, 1334}, Mode::MatchWidthOrHeight, 0.5f, 1.0f},
        {"twice the reference", {1500, 2668}, Mode::MatchWidthOrHeight, 0.5f, 2.0f},
        {"1080p phone", {1080, 1920}, Mode::MatchWidthOrHeight, 0.5f, 1.43964f},
        {"tall phone, geometric mean", {1125, 2436}, Mode::MatchWidthOrHeight, 0.5f, 1.65503f},
        {"tall phone, width", {1125, 2436}, Mode::MatchWidthOrHeight, 0.0f, 1.5f},
        {"tall phone, height", {1125, 2436}, Mode::MatchWidthOrHeight, 1.0f, 1.82609f},
        {"tall phone, expand", {1125, 2436}, Mode::Expand, 0.5f, 1.5f},
        {"tall phone, shrink", {1125, 2436}, Mode::Shrink, 0.5f, 1.82609f},
        {"tablet", {1536, 2048}, Mode::MatchWidthOrHeight, 0.5f, 1.77316f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::World::Get().Reset();
        eng::Canvas::SetScreenSizeOverride(c.screen);
        eng::Canvas& canvas = MakeCanvas("Canvas", glm::vec2(750, 1334));
        auto* scaler = canvas.gameObject().GetComponent<eng::CanvasScaler>();
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        // No layout pass is run in this test, so the factor has to reflect the scaler fields set
        // just above.
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        // The wider tolerance allows for the expected scale being rounded to five decimals before
        // the division.
        EXPECT_TRUE(NearVec(canvas.canvasSize(), c.screen / c.scale, 0.05f));
        // The canvas rectangle is the screen.
        const RectTransform* rt = canvas.gameObject().GetComponent<RectTransform>();
        EXPECT_TRUE(NearVec(rt->size(), c.screen / c.scale, 0.05f));
    }
}

TEST_F(RectLayoutTest, AnchoredElementsKeepTheirPlaceWhenTheScreenChanges)
{
    eng::Canvas& canvas = MakeCanvas("Canvas", glm::vec2(750, 1334));
    // 50 units below the top edge, and 30 units right of the lower-left corner.
    RectTransform& top = MakeElement(canvas.transform(), "Top", {200, 40}, {0, -50}, {0.5f, 1}, {0.5f, 1});
    RectTransform& corner = MakeElement(canvas.transform(), "Corner", {20, 20}, {30, 30}, {0, 0}, {0, 0});
    for (const glm::vec2 screen : {glm::vec2(750, 1334), glm::vec2(1125, 2436), glm::vec2(1536, 2048)}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        eng::Canvas::SetScreenSizeOverride(screen);
        eng::UILayout::Update();
        const float scale = canvas.scaleFactor();
        EXPECT_TRUE(NearVec(top.anchoredPosition(), {0, -50}));
        // Screen y counts up from the bottom edge. On the 1125 x 2436 screen the scale is 1.65503,
        // so 50 units are about 82.8 pixels and the point lies near y = 2353.2.
        EXPECT_TRUE(NearVec(UISpace::ElementToScreen(top), {screen.x / 2, screen.y - 50 * scale}, 0.01f));
        EXPECT_TRUE(NearVec(UISpace::ElementToScreen(corner), glm::vec2(30 * scale), 0.01f));
    }
}

TEST_F(RectLayoutTest, ColumnFitterCapsAStretchedElementToAPortraitColumn)
{
    eng::Canvas& canvas = MakeCanvas();  // one unit per pixel
    RectTransform& column = MakeElement(canvas.transform(), "Root", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    column.gameObject().AddComponent<eng::ColumnFitter>();  // at most 3:4
    // Its right edge on the column's.
    RectTransform& right = MakeElement(column.transform(), "Right", {40, 40}, {-20, 0}, {1, 0.5f}, {1, 0.5f});
    struct Case {
        glm::vec2 screen;
        float width;
    };
    // The cap is three quarters of the height: 1080 gives 810 whatever the screen's width, and
    // 1334 gives 1000.5, so a 1000-wide screen is left whole. The first size returns at the end
    // because a fitter working from its own narrowed width could not grow back from 810 to 750 by
    // the same rule it used before.
    const Case cases[] = {
        {{750, 1334}, 750},    // narrower than 3:4: the full width
        {{1000, 1334}, 1000},  // exactly 3:4
        {{1920, 1080}, 810},   // landscape: a centred column
        {{2400, 1080}, 810},
        {{750, 1334}, 750},    // and back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        eng::Canvas::SetScreenSizeOverride(c.screen);
        eng::UILayout::Update();
        const Placed placed = PlacedOf(column);
        EXPECT_NEAR(placed.size.x, c.width, 1e-3f);
        EXPECT_NEAR(placed.size.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(placed.min.x + placed.size.x / 2, 0.0f, 1e-3f) << "centred on the screen";
        // The child is 40 wide, so its left edge plus 40 is its right edge.
        EXPECT_NEAR(PlacedOf(right).min.x + 40, placed.min.x + c.width, 1e-3f)
            << "what is anchored to the column's edge follows it";
    }
}

TEST_F(RectLayoutTest, AspectFitterCoversOrFitsItsParentWithoutStretching)
{
    using Mode = eng::AspectRatioFitter::AspectMode;
    struct Case {
        Mode mode;
        glm::vec2 screen;
        glm::vec2 size;
    };
    // A 750 x 1334 picture (aspect 0.5622).
    const float aspect = 750.0f / 1334;
    // Enveloping takes the larger of the two sizes that keep the aspect, fitting the smaller. On
    // 1920 x 1080 the full width needs a height of about 3415, which covers the screen, while the
    // full height needs a width of about 607, which fits inside it.
    const Case cases[] = {
        {Mode::EnvelopeParent, {750, 1334}, {750, 1334}},
        {Mode::EnvelopeParent, {1920, 1080}, {1920, 1920 / aspect}},  // cut at the top and bottom
        {Mode::EnvelopeParent, {1080, 2400}, {2400 * aspect, 2400}},  // cut at the sides
        {Mode::FitInParent, {1920, 1080}, {1080 * aspect, 1080}},
        {Mode::FitInParent, {1080, 2400}, {1080, 1080 / aspect}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(c.screen.x));
        eng::Canvas::SetScreenSizeOverride(c.screen);
        eng::Canvas& canvas = MakeCanvas();
        RectTransform& picture = MakeElement(canvas.transform(), "Bg", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        auto* fitter = picture.gameObject().AddComponent<eng::AspectRatioFitter>();
        fitter->aspectMode = c.mode;
        fitter->aspectRatio = aspect;
        eng::UILayout::Update();
        const Placed placed = PlacedOf(picture);
        EXPECT_TRUE(NearVec(placed.size, c.size, 0.05f));
        EXPECT_TRUE(NearVec(placed.min + placed.size / 2.0f, {0, 0}, 0.05f)) << "centred";
        // Clears this case's canvas before the next one is made, and after the last case leaves an
        // empty world for the bar below.
        eng::World::Get().Reset();
    }

    eng::Canvas& canvas = MakeCanvas();
    RectTransform& bar = MakeElement(canvas.transform(), "Bar", {300, 10});
    auto* fitter = bar.gameObject().AddComponent<eng::AspectRatioFitter>();
    fitter->aspectMode = Mode::WidthControlsHeight;
    fitter->aspectRatio = 4.0f;
    eng::UILayout::Update();
    // The width of 300 stays and the height becomes 300 / 4 = 75, replacing the authored 10.
    EXPECT_TRUE(NearVec(bar.size(), {300, 75}));
}

TEST_F(RectLayoutTest, TransformMovesAreAnchoredMovesAndSurviveResizes)
{
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& parent = MakeElement(canvas.transform(), "Parent", {400, 300});
    RectTransform& child = MakeElement(parent.transform(), "Child", {50, 50}, {0, 0}, {0, 1}, {0, 1});
    eng::UILayout::Update();
    // A tween writes the local position: the anchored position follows.
    const glm::vec3 local = child.transform().localPosition();
    child.transform().SetLocalPosition(local + glm::vec3(15, -5, 0));
    // Read before another layout pass, so the write to the transform itself must have updated the
    // anchored position. If it had not, the next pass would put the child back on its anchor and
    // undo the tween.
    EXPECT_TRUE(NearVec(child.anchoredPosition(), {15, -5}));
    // The parent grows: the child stays 15, -5 from its top-left anchor.
    parent.SetSizeDelta({600, 500});
    eng::UILayout::Update();
    EXPECT_TRUE(NearVec(child.anchoredPosition(), {15, -5}));
    // The corner is now at (-300, 250). Keeping the old local position instead would have left the
    // child at (-185, 145).
    EXPECT_TRUE(NearVec(glm::vec2(child.transform().position()), {-300 + 15, 250 - 5}));
}

TEST_F(RectLayoutTest, AnAnchoredMoveBeforeTheLayoutPassKeepsTheOtherAxis)
{
    // Placed while its parent had no size yet (a window made before its canvas is laid out) ...
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& parent = MakeElement(canvas.transform(), "Parent", {0, 0});
    RectTransform& child = MakeElement(parent.transform(), "Child", {50, 50}, {100, 40}, {1, 0}, {1, 0});
    // ... then the parent is sized, and one axis is moved before the layout pass has run.
    parent.SetSizeDelta({400, 300});
    // The local position is still the one worked out for the empty parent, (100, 40). Measured
    // from the new lower-right corner at (200, -150), that would read as (-100, 190), so the
    // anchored position must not be derived from it here.
    EXPECT_TRUE(NearVec(child.anchoredPosition(), {100, 40}));
    // Sets one axis and has to carry the other over; taking it from the outdated local position
    // would turn 40 into 190.
    child.SetAnchoredPositionX(-20);
    eng::UILayout::Update();
    EXPECT_TRUE(NearVec(child.anchoredPosition(), {-20, 40}));
    EXPECT_TRUE(NearVec(glm::vec2(child.transform().position()), {200 - 20, -150 + 40}));
}

TEST_F(RectLayoutTest, ChangingParentKeepsTheLocalPlacement)
{
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& a = MakeElement(canvas.transform(), "A", {400, 300});
    RectTransform& b = MakeElement(canvas.transform(), "B", {100, 100}, {200, 0});
    RectTransform& child = MakeElement(a.transform(), "Child", {50, 50}, {0, 0}, {0, 1}, {0, 1});
    eng::UILayout::Update();
    const glm::vec3 before = child.transform().localPosition();
    // The false argument keeps the local placement rather than the world one.
    child.transform().SetParent(&b.transform(), false);
    eng::UILayout::Update();
    // The child stays at its old distance from the parent's centre, although the new parent's
    // top-left corner is at (-50, 50) instead of (-200, 150). Exact equality shows that the value
    // is not recalculated and rounded on the way.
    EXPECT_EQ(child.transform().localPosition(), before);
}

TEST_F(RectLayoutTest, OffsetsSetTheEdgesInsideTheAnchors)
{
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& parent = MakeElement(canvas.transform(), "Parent", {400, 300});
    RectTransform& inner = MakeElement(parent.transform(), "Inner", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // Each setter moves one corner and must leave the opposite one where it is, so the two calls
    // do not disturb each other.
    inner.SetOffsetMin({10, 20});
    inner.SetOffsetMax({-30, -40});
    eng::UILayout::Update();
    const Placed p = PlacedOf(inner);
    // The lower-left corner is (-200 + 10, -150 + 20) and the upper-right (200 - 30, 150 - 40),
    // which leaves 360 x 240 between them.
    EXPECT_TRUE(NearVec(p.min, {-190, -130}));
    EXPECT_TRUE(NearVec(p.size, {360, 240}));
    EXPECT_TRUE(NearVec(inner.offsetMin(), {10, 20}));
    EXPECT_TRUE(NearVec(inner.offsetMax(), {-30, -40}));
}

TEST_F(RectLayoutTest, ScreenPointsMapIntoScaledAndTurnedElements)
{
    eng::Canvas::SetScreenSizeOverride(glm::vec2(1500, 2668));  // scale 2
    eng::Canvas& canvas = MakeCanvas("Canvas", glm::vec2(750, 1334));
    RectTransform& panel = MakeElement(canvas.transform(), "Panel", {200, 100}, {100, 50});
    panel.transform().SetLocalScale({2, 2, 1});
    panel.transform().SetLocalEulerAngles({0, 0, 90});
    eng::UILayout::Update();
    // The canvas point (100, 50) is the panel's pivot; the screen centre is the canvas origin.
    EXPECT_TRUE(NearVec(UISpace::ScreenToCanvas(canvas, {750 + 200, 1334 + 100}), {100, 50}));
    EXPECT_TRUE(NearVec(UISpace::CanvasToScreen(canvas, {100, 50}), {950, 1434}));
    glm::vec2 local;
    // Turned a quarter: moving up the screen runs along the panel's own x axis, scaled twice.
    ASSERT_TRUE(UISpace::ScreenPointToLocalPointInRectangle(panel, {950, 1434 + 80}, local));
    EXPECT_TRUE(NearVec(local, {20, 0}));
    EXPECT_TRUE(UISpace::RectangleContainsScreenPoint(panel, {950, 1434 + 80}));
    // 300 pixels sideways are 150 canvas units. The turned panel reaches only 100 to each side,
    // its 100 of height doubled and halved; ignoring the rotation would give 200 and wrongly count
    // the point as inside.
    EXPECT_FALSE(UISpace::RectangleContainsScreenPoint(panel, {950 + 300, 1434}));
}

TEST_F(RectLayoutTest, PrefabSettingsShapeTheElement)
{
    const auto node = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3}],
        "children": [{"name": "Bar", "position": [999, 999, 0],
            "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                            "sizeDelta": [0, 80], "anchoredPosition": [0, -10]}]},
            {"name": "Broken", "components": [{"type": "RectTransform", "anchorMin": "left", "sizeDelta": [40, 40]}]}]
    })"));
    eng::GameObject* root = eng::Prefab::Instantiate(node, nullptr);
    ASSERT_NE(root, nullptr);
    // Settings of the canvas itself come through the same prefab path.
    EXPECT_EQ(root->GetComponent<eng::Canvas>()->sortingOrder(), 3);
    eng::UILayout::Update();
    const RectTransform* bar = root->transform().Find("Bar")->gameObject().GetComponent<RectTransform>();
    // The authored anchored position wins over the node's position.
    EXPECT_TRUE(NearVec(bar->anchoredPosition(), {0, -10}));
    const Placed p = PlacedOf(*bar);
    // The top edge is at 667; the bar hangs 10 below it and is 80 high, so its lower edge is at
    // 577.
    EXPECT_TRUE(NearVec(p.min, {-375, 667 - 90}));
    EXPECT_TRUE(NearVec(p.size, {750, 80}));
    // A setting of the wrong shape keeps its default; the others still apply.
    const RectTransform* broken = root->transform().Find("Broken")->gameObject().GetComponent<RectTransform>();
    // The string given for anchorMin must neither stop the prefab from loading nor drop the
    // component.
    EXPECT_TRUE(NearVec(broken->anchorMin(), {0.5f, 0.5f}));
    EXPECT_TRUE(NearVec(broken->size(), {40, 40}));
}

}  // namespace
}  // namespace uitest
