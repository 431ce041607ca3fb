/*
 * Checks where grid, horizontal and vertical layout groups place their children and what size they
 * give them. The fixture makes an 800 x 600 group element; a test adds a layout component, sets
 * its fields, adds children and runs the layout pass, which does the placing. Results are then
 * read as offsets from the group's top-left corner with y down, so the expected numbers read like
 * a page layout.
 */
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace uitest {
namespace {

using eng::RectTransform;
using eng::TextAnchor;

// Top-left corner of a child, from its parent's top-left corner, y down.
glm::vec2 TopLeft(const RectTransform& child, const RectTransform& parent)
{
    // Corners are in world space, where index 1 is the upper left. World y grows upwards, so the y
    // difference is taken the other way round to make it grow downwards. Nothing is divided by a
    // scale, so the offsets equal layout units only while the canvas is unscaled.
    std::array<glm::vec3, 4> c{};
    std::array<glm::vec3, 4> p{};
    child.GetWorldCorners(c);
    parent.GetWorldCorners(p);
    return {c[1].x - p[1].x, p[1].y - c[1].y};
}

class LayoutGroupTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        eng::Canvas& canvas = MakeCanvas();
        m_parent = &MakeElement(canvas.transform(), "Group", {800, 600});
    }

    // Children are added in index order, which is the order the groups place them in, so the
    // returned pointers can be indexed by expected cell.
    std::vector<RectTransform*> Children(int n, glm::vec2 size = {50, 50})
    {
        std::vector<RectTransform*> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(&MakeElement(m_parent->transform(), "Child" + std::to_string(i), size));
        }
        return out;
    }

    RectTransform* m_parent = nullptr;
};

TEST_F(LayoutGroupTest, GridOfSevenBySixFillsRowsFromItsStartCorner)
{
    struct Case {
        const char* name;
        eng::GridLayoutGroup::Corner corner;
        eng::GridLayoutGroup::Axis axis;
        TextAnchor alignment;
        // Expected top-left of children 0, 6, 7 and 41.
        std::array<glm::vec2, 4> at;
    };
    using C = eng::GridLayoutGroup::Corner;
    using A = eng::GridLayoutGroup::Axis;
    // Cells 100 x 80, 10 x 5 apart, padding left 20 and top 30: the grid is 760 x 505.
    const std::vector<Case> cases = {
        {"rows from the upper left", C::UpperLeft, A::Horizontal, TextAnchor::UpperLeft,
         {{{20, 30}, {680, 30}, {20, 115}, {680, 455}}}},
        {"rows from the upper right", C::UpperRight, A::Horizontal, TextAnchor::UpperLeft,
         {{{680, 30}, {20, 30}, {680, 115}, {20, 455}}}},
        {"rows from the lower left", C::LowerLeft, A::Horizontal, TextAnchor::UpperLeft,
         {{{20, 455}, {680, 455}, {20, 370}, {680, 30}}}},
        {"centred in the free space", C::UpperLeft, A::Horizontal, TextAnchor::MiddleCenter,
         {{{30, 62.5f}, {690, 62.5f}, {30, 147.5f}, {690, 487.5f}}}},
    };
    auto* grid = m_parent->gameObject().AddComponent<eng::GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {10, 5};
    grid->padding = {20, 0, 30, 0};
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 7;
    const std::vector<RectTransform*> cells = Children(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        grid->childAlignment = c.alignment;
        // The same 42 cells are laid out again in each case, so the pass has to pick up the
        // changed fields and move cells that were already placed.
        eng::UILayout::Update();
        // First cell, end of the first row, start of the second and the very last: together they
        // show the column step, the row step and the wrap after seven.
        const int probe[4] = {0, 6, 7, 41};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(probe[k]);
            EXPECT_TRUE(NearVec(TopLeft(*cells[static_cast<std::size_t>(probe[k])], *m_parent), c.at[static_cast<std::size_t>(k)]));
            EXPECT_TRUE(NearVec(cells[static_cast<std::size_t>(probe[k])]->size(), {100, 80}));
        }
    }
}

TEST_F(LayoutGroupTest, FlexibleGridTakesAsManyColumnsAsFit)
{
    auto* grid = m_parent->gameObject().AddComponent<eng::GridLayoutGroup>();
    grid->cellSize = {150, 100};
    grid->spacing = {10, 10};
    const std::vector<RectTransform*> cells = Children(6);
    // No constraint is set here, so the column count comes from the width: five columns need 5 *
    // 150 + 4 * 10 = 790, while a sixth would need 950.
    eng::UILayout::Update();
    // 800 wide: five columns of 150 with 10 between.
    EXPECT_TRUE(NearVec(TopLeft(*cells[4], *m_parent), {640, 0}));
    EXPECT_TRUE(NearVec(TopLeft(*cells[5], *m_parent), {0, 110}));
}

TEST_F(LayoutGroupTest, AShortLastRowCanSitInTheMiddle)
{
    auto* grid = m_parent->gameObject().AddComponent<eng::GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->spacing = {20, 10};
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->centerPartialRow = true;
    const std::vector<RectTransform*> cells = Children(7);
    eng::UILayout::Update();
    // 800 wide, a 460-wide grid starts at 170; the last row of three is moved half a cell and a gap right.
    EXPECT_TRUE(NearVec(TopLeft(*cells[0], *m_parent), {170, 0}));
    EXPECT_TRUE(NearVec(TopLeft(*cells[3], *m_parent), {530, 0}));
    // Three cells and two gaps take 340, so the row starts at (800 - 340) / 2 = 230 instead of at
    // the grid's 170, and its last cell lies 240 further on.
    EXPECT_TRUE(NearVec(TopLeft(*cells[4], *m_parent), {230, 110}));
    EXPECT_TRUE(NearVec(TopLeft(*cells[6], *m_parent), {470, 110}));
    grid->startCorner = eng::GridLayoutGroup::Corner::UpperRight;
    eng::UILayout::Update();
    // From the right, child 4 comes first in the short row and takes its rightmost place. The row
    // itself stays centred.
    EXPECT_TRUE(NearVec(TopLeft(*cells[4], *m_parent), {470, 110}));
}

TEST_F(LayoutGroupTest, ColumnsAndRowsStackTheirChildren)
{
    struct Case {
        const char* name;
        bool vertical;
        TextAnchor alignment;
        bool controlMain;
        bool expandMain;
        std::vector<glm::vec2> at;
        std::vector<glm::vec2> sizes;
    };
    // Three children 100 x 50, 100 x 80 and 100 x 20, 10 apart, padding 5 all round: 790 x 590 of room.
    constexpr float SHARE = (790.0f - 20.0f) / 3.0f;
    // Extra room per child when sizes are kept: the children and gaps need 320 of the 790, and the
    // rest is split in three, about 156.7 each.
    constexpr float SLACK = (790.0f - 320.0f) / 3.0f;
    // The centred column is 50 + 80 + 20 plus two gaps, 170 high, so it starts at 5 + (590 - 170)
    // / 2 = 215. The right-aligned row is 320 wide and ends at 795, so it starts at 475. In the
    // spread row each child keeps its 100 and sits at the start of its slot, with the slack after
    // it.
    const std::vector<Case> cases = {
        {"column, top left", true, TextAnchor::UpperLeft, false, false, {{5, 5}, {5, 65}, {5, 155}},
         {{100, 50}, {100, 80}, {100, 20}}},
        {"column, centred", true, TextAnchor::MiddleCenter, false, false, {{350, 215}, {350, 275}, {350, 365}},
         {{100, 50}, {100, 80}, {100, 20}}},
        {"row, right aligned", false, TextAnchor::UpperRight, false, false, {{475, 5}, {585, 5}, {695, 5}},
         {{100, 50}, {100, 80}, {100, 20}}},
        {"row sharing the width", false, TextAnchor::UpperLeft, true, true,
         {{5, 5}, {5 + SHARE + 10, 5}, {5 + 2 * (SHARE + 10), 5}}, {{SHARE, 50}, {SHARE, 80}, {SHARE, 20}}},
        {"row spread over the width", false, TextAnchor::UpperLeft, false, true,
         {{5, 5}, {5 + 110 + SLACK, 5}, {5 + 2 * (110 + SLACK), 5}}, {{100, 50}, {100, 80}, {100, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a different group component or clean flags, so the world is rebuilt. The
        // reset also ends the element made in SetUp, which is why m_parent is assigned anew before
        // use.
        eng::World::Get().Reset();
        eng::Canvas& canvas = MakeCanvas();
        m_parent = &MakeElement(canvas.transform(), "Group", {800, 600});
        eng::HorizontalOrVerticalLayoutGroup* group = nullptr;
        if (c.vertical) {
            group = m_parent->gameObject().AddComponent<eng::VerticalLayoutGroup>();
        } else {
            group = m_parent->gameObject().AddComponent<eng::HorizontalLayoutGroup>();
        }
        group->spacing = 10;
        group->padding = {5, 5, 5, 5};
        group->childAlignment = c.alignment;
        (c.vertical ? group->childControlHeight : group->childControlWidth) = c.controlMain;
        (c.vertical ? group->childForceExpandHeight : group->childForceExpandWidth) = c.expandMain;
        // A braced list is evaluated from left to right, so A, B and C become siblings in that
        // order.
        std::vector<RectTransform*> kids = {&MakeElement(m_parent->transform(), "A", {100, 50}),
                                            &MakeElement(m_parent->transform(), "B", {100, 80}),
                                            &MakeElement(m_parent->transform(), "C", {100, 20})};
        // A hidden child and an ignored one take no room.
        MakeElement(m_parent->transform(), "Hidden", {100, 100}).gameObject().SetActive(false);
        // Were it counted, it would take a further 110 with its gap and move the centred,
        // right-aligned and sharing cases.
        MakeElement(m_parent->transform(), "Ignored", {100, 100})
            .gameObject()
            .AddComponent<eng::LayoutElement>()
            ->ignoreLayout = true;
        eng::UILayout::Update();
        for (std::size_t i = 0; i < kids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(NearVec(TopLeft(*kids[i], *m_parent), c.at[i]));
            EXPECT_TRUE(NearVec(kids[i]->size(), c.sizes[i]));
        }
    }
}

TEST_F(LayoutGroupTest, PlacesThatDoNotChangeAreNotWrittenAgain)
{
    auto* grid = m_parent->gameObject().AddComponent<eng::GridLayoutGroup>();
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 7;
    const std::vector<RectTransform*> cells = Children(42);
    eng::UILayout::Update();
    // The version is taken after the first pass, which does move the cells. A second pass with the
    // same inputs must leave it alone, so that nothing depending on the transform is refreshed for
    // no reason.
    const unsigned version = cells[20]->transform().version();
    eng::UILayout::Update();
    EXPECT_EQ(cells[20]->transform().version(), version);
}

}  // namespace
}  // namespace uitest
