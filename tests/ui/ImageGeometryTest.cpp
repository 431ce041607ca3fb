/*
 * Checks the triangles an Image builds for sliced, tiled, filled and aspect-preserving drawing by
 * reading the mesh, not drawn pixels. SetUp puts one bordered sprite on a 300 x 200 element; a
 * test then changes settings, asks for the mesh and compares it. The helpers reduce a mesh to
 * sorted cut positions, sorted texture cuts or a covered area, so the checks do not depend on
 * vertex order. Positions are measured from the element's pivot with y up, so the untouched
 * element runs from (-150, -100) to (150, 100).
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <SDL2/SDL_surface.h>

#include "UIFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace uitest {
namespace {

using eng::Image;
using eng::UIMesh;

// Distinct coordinates of a mesh's vertices, rounded to a thousandth.
std::vector<float> Distinct(const UIMesh& mesh, bool y)
{
    // The set merges vertices that lie on the same cut line and sorts them, so expected lists must
    // be written in ascending order.
    std::set<long> seen;
    for (const auto& v : mesh.vertices) {
        seen.insert(std::lround((y ? v.position.y : v.position.x) * 1000.0f));
    }
    std::vector<float> out;
    for (const long s : seen) {
        // Dividing the whole number back gives the float nearest to that decimal, the same value
        // as a literal such as -97.5f, which is why the tests can compare with plain equality.
        out.push_back(static_cast<float>(s) / 1000.0f);
    }
    return out;
}

// Works as Distinct does, but keeps four decimals because texture coordinates run from 0 to 1: a
// cut at 20/60 is stored as 3333 and comes back equal to 0.3333f.
std::vector<float> DistinctUV(const UIMesh& mesh, bool v)
{
    std::set<long> seen;
    for (const auto& vert : mesh.vertices) {
        seen.insert(std::lround((v ? vert.uv.y : vert.uv.x) * 10000.0f));
    }
    std::vector<float> out;
    for (const long s : seen) {
        out.push_back(static_cast<float>(s) / 10000.0f);
    }
    return out;
}

// Sums the triangles' areas, so a gap lowers the result and an overlap raises it. The centroid is
// the mean of the triangles' centres weighted by their area; it is left untouched when the mesh
// covers nothing.
float Area(const UIMesh& mesh, glm::vec2* centroid = nullptr)
{
    float area = 0.0f;
    glm::vec2 c{0.0f};
    // Adding 2 to i, instead of subtracting from the unsigned size, keeps the test right for an
    // empty index list.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec2 a = mesh.vertices[static_cast<std::size_t>(mesh.indices[i])].position;
        const glm::vec2 b = mesh.vertices[static_cast<std::size_t>(mesh.indices[i + 1])].position;
        const glm::vec2 d = mesh.vertices[static_cast<std::size_t>(mesh.indices[i + 2])].position;
        // The absolute value makes clockwise and counter-clockwise triangles count alike; without
        // it, mixed winding would cancel out.
        const float t = std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
        area += t;
        c += (a + b + d) / 3.0f * t;
    }
    if (centroid && area > 0.0f) {
        *centroid = c / area;
    }
    return area;
}

class ImageGeometryTest : public UITest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the renderer, and only then the texture and the canvas
        // elements.
        UITest::SetUp();
        StartRenderer(64, 64);
        // A 100 x 60 sprite with borders left 10, top 20, right 30, bottom 5.
        struct Deleter {
            void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
        };
        const std::unique_ptr<SDL_Surface, Deleter> pixels(
            SDL_CreateRGBSurfaceWithFormat(0, 100, 60, 32, SDL_PIXELFORMAT_RGBA32));
        // The empty rectangle stands for the whole texture: the tests below expect texture
        // coordinates from 0 to 1.
        m_sprite = eng::Sprite::Create(eng::Texture::FromSurface(pixels.get(), "test"), SDL_Rect{0, 0, 0, 0},
                                       eng::SpriteBorder{10, 20, 30, 5}, "test");
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on with
        // m_image still null.
        ASSERT_NE(m_sprite, nullptr);
        eng::Canvas& canvas = MakeCanvas();
        m_rect = &MakeElement(canvas.transform(), "Image", {300, 200});
        m_image = m_rect->gameObject().AddComponent<Image>();
        m_image->SetSprite(m_sprite);
    }

    std::shared_ptr<eng::Sprite> m_sprite;
    eng::RectTransform* m_rect = nullptr;
    Image* m_image = nullptr;
};

TEST_F(ImageGeometryTest, NineSliceKeepsCornersAndStretchesTheRest)
{
    m_image->SetType(Image::Type::Sliced);
    const UIMesh& mesh = m_image->Mesh(1.0f);
    // Three columns by three rows give nine quads of two triangles each.
    EXPECT_EQ(mesh.TriangleCount(), 18);
    // The borders keep their size: -150 + 10 = -140 on the left and 150 - 30 = 120 on the right.
    // Vertically, 5 is added at the bottom and 20 taken off the top.
    EXPECT_EQ(Distinct(mesh, false), (std::vector<float>{-150, -140, 120, 150}));
    EXPECT_EQ(Distinct(mesh, true), (std::vector<float>{-100, -95, 80, 100}));
    // Texture coordinates cut at the borders: v grows downwards, so the bottom border is near 1.
    EXPECT_EQ(DistinctUV(mesh, false), (std::vector<float>{0.0f, 0.1f, 0.7f, 1.0f}));
    // The top border ends at 20/60 = 0.3333 and the bottom one starts at 55/60 = 0.9167.
    EXPECT_EQ(DistinctUV(mesh, true), (std::vector<float>{0.0f, 0.3333f, 0.9167f, 1.0f}));
}

TEST_F(ImageGeometryTest, NineSliceBordersShrinkToSmallRectanglesAndScaleWithPixelsPerUnit)
{
    struct Case {
        const char* name;
        glm::vec2 size;
        float pixelsPerUnit;
        bool fillCenter;
        std::vector<float> xs, ys;
        int triangles;
    };
    // In the 20 x 20 case the side borders need 40, so they are halved to 5 and 15 and meet at -5;
    // the upright ones need 25 and shrink by 0.8 to 16 and 4, meeting at -6. The middle row and
    // column vanish, leaving four corner quads. Doubling the pixels per unit halves the borders
    // instead, and a hollow image loses the two centre triangles.
    const std::vector<Case> cases = {
        {"narrower than its borders", {20, 20}, 1.0f, true, {-10, -5, 10}, {-10, -6, 10}, 8},
        {"twice the pixels per unit", {300, 200}, 2.0f, true, {-150, -145, 135, 150}, {-100, -97.5f, 90, 100}, 18},
        {"hollow", {300, 200}, 1.0f, false, {-150, -140, 120, 150}, {-100, -95, 80, 100}, 16},
    };
    m_image->SetType(Image::Type::Sliced);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One image serves all cases, so each case sets all three values; otherwise a setting
        // would leak in from the case before.
        m_rect->SetSizeDelta(c.size);
        m_image->SetPixelsPerUnitMultiplier(c.pixelsPerUnit);
        m_image->SetFillCenter(c.fillCenter);
        const UIMesh& mesh = m_image->Mesh(1.0f);
        EXPECT_EQ(Distinct(mesh, false), c.xs);
        EXPECT_EQ(Distinct(mesh, true), c.ys);
        EXPECT_EQ(mesh.TriangleCount(), c.triangles);
    }
}

TEST_F(ImageGeometryTest, TiledRepeatsTheCentreAndEdgesAtTheSpritesSizeAndCutsTheLastTile)
{
    m_image->SetType(Image::Type::Tiled);
    const UIMesh& mesh = m_image->Mesh(1.0f);
    // The centre of the sprite is 60 x 35: 260 across takes four tiles and a third, 175 up exactly five.
    EXPECT_EQ(Distinct(mesh, false), (std::vector<float>{-150, -140, -80, -20, 40, 100, 120, 150}));
    EXPECT_EQ(Distinct(mesh, true), (std::vector<float>{-100, -95, -60, -25, 10, 45, 80, 100}));
    // Counted in quads: 4 corners, 5 tiles along each of the two horizontal edges, 5 along each of
    // the two upright ones, and 5 x 5 in the centre, 49 in all.
    EXPECT_EQ(mesh.TriangleCount(), 2 * (4 + 5 * 2 + 5 * 2 + 5 * 5));
    // The centre spans 0.1 to 0.7. The last tile is 20 of 60 units wide, so its cut lies at 0.1 +
    // 0.6 / 3 = 0.3.
    EXPECT_EQ(DistinctUV(mesh, false), (std::vector<float>{0.0f, 0.1f, 0.3f, 0.7f, 1.0f}))
        << "the cut tile shows the first third of the centre";
    EXPECT_NEAR(Area(mesh), 300.0f * 200.0f, 0.5f) << "no gaps and no overlaps";

    // Without borders the whole sprite repeats.
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> pixels(
        SDL_CreateRGBSurfaceWithFormat(0, 100, 60, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
    m_image->SetSprite(eng::Sprite::Create(eng::Texture::FromSurface(pixels.get(), "plain"), SDL_Rect{}, {}, "plain"));
    const UIMesh& plain = m_image->Mesh(1.0f);
    EXPECT_EQ(Distinct(plain, false), (std::vector<float>{-150, -50, 50, 150}));
    // 200 / 60 is three whole tiles and a last one of 20 units, from 80 to 100.
    EXPECT_EQ(Distinct(plain, true), (std::vector<float>{-100, -40, 20, 80, 100}));
    EXPECT_NEAR(Area(plain), 300.0f * 200.0f, 0.5f);
}

TEST_F(ImageGeometryTest, LinearFillsCoverTheirShareFromTheOrigin)
{
    struct Case {
        const char* name;
        Image::FillMethod method;
        int origin;
        float amount;
        std::vector<float> xs, ys, us, vs;
    };
    using M = Image::FillMethod;
    // Origin 0 is the left or bottom edge and 1 the right or top. A quarter of 300 is 75, hence
    // -150 to -75. Since v grows downwards, the bottom half shows v from 0.5 to 1. An amount of 0
    // must give no vertices at all.
    const std::vector<Case> cases = {
        {"left quarter", M::Horizontal, 0, 0.25f, {-150, -75}, {-100, 100}, {0, 0.25f}, {0, 1}},
        {"right quarter", M::Horizontal, 1, 0.25f, {75, 150}, {-100, 100}, {0.75f, 1}, {0, 1}},
        {"bottom half", M::Vertical, 0, 0.5f, {-150, 150}, {-100, 0}, {0, 1}, {0.5f, 1}},
        {"top half", M::Vertical, 1, 0.5f, {-150, 150}, {0, 100}, {0, 1}, {0, 0.5f}},
        {"full", M::Horizontal, 0, 1.0f, {-150, 150}, {-100, 100}, {0, 1}, {0, 1}},
        {"empty", M::Horizontal, 0, 0.0f, {}, {}, {}, {}},
    };
    m_image->SetType(Image::Type::Filled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_image->SetFillMethod(c.method);
        m_image->SetFillOrigin(c.origin);
        m_image->SetFillAmount(c.amount);
        const UIMesh& mesh = m_image->Mesh(1.0f);
        EXPECT_EQ(Distinct(mesh, false), c.xs);
        EXPECT_EQ(Distinct(mesh, true), c.ys);
        EXPECT_EQ(DistinctUV(mesh, false), c.us);
        EXPECT_EQ(DistinctUV(mesh, true), c.vs);
    }
}

TEST_F(ImageGeometryTest, RadialFillSweepsFromItsOriginInItsDirection)
{
    struct Case {
        const char* name;
        int origin;
        bool clockwise;
        float amount;
        glm::vec2 centroidSign;  // which quarter the filled part leans to
    };
    // Origins 0, 1, 2 and 3 are bottom, right, top and left. Clockwise from the bottom heads left,
    // as a clock hand does from six to nine.
    const std::vector<Case> cases = {
        {"bottom, clockwise: lower left", 0, true, 0.25f, {-1, -1}},
        {"bottom, counter-clockwise: lower right", 0, false, 0.25f, {1, -1}},
        {"top, clockwise: upper right", 2, true, 0.25f, {1, 1}},
        {"right, clockwise: lower right", 1, true, 0.25f, {1, -1}},
        {"left, counter-clockwise: lower left", 3, false, 0.25f, {-1, -1}},
        {"top, clockwise, half: the right half", 2, true, 0.5f, {1, 0}},
    };
    m_image->SetType(Image::Type::Filled);
    m_image->SetFillMethod(Image::FillMethod::Radial360);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_image->SetFillOrigin(c.origin);
        m_image->SetFillClockwise(c.clockwise);
        m_image->SetFillAmount(c.amount);
        glm::vec2 centroid{0.0f};
        Area(m_image->Mesh(1.0f), &centroid);
        for (int axis = 0; axis < 2; ++axis) {
            if (c.centroidSign[axis] == 0.0f) {
                EXPECT_NEAR(centroid[axis], 0.0f, 0.01f);
            } else {
                // A filled quarter has its centroid 75 across and 50 up or down from the middle,
                // so 10 is a wide margin that still rules out the wrong side.
                EXPECT_GT(centroid[axis] * c.centroidSign[axis], 10.0f);
            }
        }
    }
    // At every eighth of a turn the covered share of the rectangle is the fill amount.
    for (const float amount : {0.125f, 0.25f, 0.5f, 0.625f, 0.875f, 1.0f}) {
        SCOPED_TRACE(amount);
        m_image->SetFillAmount(amount);
        // The share holds because lines from the centre to the corners and edge middles cut the
        // rectangle into eight triangles of 7500 each. An eighth must therefore end at the corner,
        // not at a true 45 degrees, which would cover only 5000 here.
        EXPECT_NEAR(Area(m_image->Mesh(1.0f)), amount * 300.0f * 200.0f, 1.0f);
    }
}

TEST_F(ImageGeometryTest, SlicedFillKeepsTheCapAndCutsTheRest)
{
    m_image->SetType(Image::Type::Filled);
    m_image->SetFillMethod(Image::FillMethod::Horizontal);
    m_image->SetSlicedFill(true);
    m_image->SetFillAmount(0.5f);
    const UIMesh& mesh = m_image->Mesh(1.0f);
    // The left cap keeps its 10 units; the cut lands at the middle.
    EXPECT_EQ(Distinct(mesh, false), (std::vector<float>{-150, -140, 0}));
    EXPECT_EQ(Distinct(mesh, true), (std::vector<float>{-100, -95, 80, 100}));
}

TEST_F(ImageGeometryTest, PreserveAspectFitsTheSpriteAtThePivot)
{
    struct Case {
        glm::vec2 size;
        glm::vec2 pivot;
        std::vector<float> xs, ys;
    };
    // The sprite is 5:3. In 300 x 300 the width binds and the height becomes 180; in 100 x 30 the
    // height binds and the width becomes 50. With the pivot at the bottom, the spare height is
    // left above the picture, so it spans 0 to 180.
    const std::vector<Case> cases = {
        {{300, 300}, {0.5f, 0.5f}, {-150, 150}, {-90, 90}},
        {{300, 300}, {0.5f, 0.0f}, {-150, 150}, {0, 180}},
        {{100, 30}, {0.5f, 0.5f}, {-25, 25}, {-15, 15}},
    };
    m_image->SetPreserveAspect(true);
    for (const Case& c : cases) {
        m_rect->SetPivot(c.pivot);
        m_rect->SetSizeDelta(c.size);
        const UIMesh& mesh = m_image->Mesh(1.0f);
        EXPECT_EQ(Distinct(mesh, false), c.xs);
        EXPECT_EQ(Distinct(mesh, true), c.ys);
    }
}

TEST_F(ImageGeometryTest, UnchangedImagesKeepTheirGeometry)
{
    m_image->SetType(Image::Type::Sliced);
    m_image->Mesh(1.0f);
    // Read after a first Mesh call, so that builds caused by the setup are already counted.
    const unsigned builds = m_image->meshBuilds();
    m_image->SetColor({1, 0, 0, 0.5f});  // colours are applied when drawing
    m_image->Mesh(1.0f);
    EXPECT_EQ(m_image->meshBuilds(), builds);
    m_rect->SetSizeDelta({310, 200});
    m_image->Mesh(1.0f);
    EXPECT_EQ(m_image->meshBuilds(), builds + 1);
}

}  // namespace
}  // namespace uitest
