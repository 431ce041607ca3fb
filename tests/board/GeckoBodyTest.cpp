/*
 * Builds small boards, taps geckos, steps frames and then checks where bodies, legs and heads are
 * drawn and which objects exist at that moment. A test describes its level as cell indices listed
 * head first, starts it with StartBuilt, fetches a gecko by its place in the list and drives it
 * with TapGecko and Frames or RunUntil. At rest a gecko is drawn from combined parts; running,
 * blinking or being struck brings in separate objects, which later go back to the pool. The pool,
 * the gecko manager and the message bus are shared, so loops that build several boards send
 * GameOver before the next one.
 */
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Board/GeckoLimbsProxy.h"
#include "Board/HoleProxy.h"
#include "Camera/AnimatorCullingByCamera.h"
#include "Data/ObjectPool.h"
#include "support/BoardFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Animator.h"
#include "engine/world/LodGroup.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshPartsRenderer.h"

namespace board_test {
namespace {

class GeckoBodyTest : public BoardFixture {};

// A node with a bare object, for the path arithmetic alone.
class PathNode {
public:
    // m_go is declared before m_node, so the object exists by the time the view is constructed on
    // it.
    explicit PathNode(std::vector<glm::vec3> path) : m_go(eng::GameObject::Create("node")), m_node(m_go)
    {
        m_node.SetData(std::move(path));
    }
    GeckoItemView& operator*() { return m_node; }
    GeckoItemView* operator->() { return &m_node; }

private:
    eng::GameObject* m_go;
    GeckoItemView m_node;
};

// The path has stretches of 1 and 2 units, 3 in all. Half of that is 1.5 units: the first stretch
// is used up and 0.5 of the second remains to go, which gives z = 1.5. A plain average over the
// points would give another answer.
TEST_F(GeckoBodyTest, PathSamplingFollowsDistanceAlongThePolyline)
{
    PathNode node({{0, 0, 0}, {0, 0, 1}, {0, 0, 3}});
    EXPECT_FLOAT_EQ(node->CalculateTotalLength(), 3.0f);
    struct Sample {
        float percent;
        glm::vec3 expected;
    };
    // A share below 0 is held at the start of the path. One third falls exactly on the middle
    // point, where one stretch ends and the next begins.
    for (const Sample& s : {Sample{0.5f, {0, 0, 1.5f}}, Sample{0.0f, {0, 0, 0}}, Sample{-2.0f, {0, 0, 0}},
                            Sample{1.0f, {0, 0, 3}}, Sample{1.0f / 3.0f, {0, 0, 1}}}) {
        const glm::vec3 p = node->GetPositionByPercentage(s.percent);
        EXPECT_NEAR(p.z, s.expected.z, 1e-5f) << "at " << s.percent;
    }
    // The way back from position to share takes a tolerance in world units. The point 0.005 to the
    // side is within 0.01 and counts as on the path, 2 of 3 units along; a point one unit away
    // gives -1, which cannot be mistaken for a share.
    EXPECT_NEAR(node->GetPercentageByPosition({0, 0, 1}, 0.01f), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(node->GetPercentageByPosition({0.005f, 0, 2}, 0.01f), 2.0f / 3.0f, 1e-4f);
    EXPECT_EQ(node->GetPercentageByPosition({1, 0, 1}, 0.01f), -1.0f) << "off the path";

    // A path of one point has no length to divide by, so each share yields that point, and the
    // point itself yields share 0.
    PathNode single({{2, 0, 2}});
    EXPECT_EQ(single->CalculateTotalLength(), 0.0f);
    EXPECT_EQ(single->GetPositionByPercentage(0.5f), glm::vec3(2, 0, 2));
    EXPECT_EQ(single->GetPercentageByPosition({2, 0, 2}, 0.01f), 0.0f);
    EXPECT_EQ(single->GetPercentageByPosition({3, 0, 2}, 0.01f), -1.0f);
    // With no points there is nothing to be near, so even a tolerance of 1 finds no share, and a
    // position falls back to the origin.
    PathNode empty({});
    EXPECT_EQ(empty->GetPositionByPercentage(0.5f), glm::vec3(0.0f));
    EXPECT_EQ(empty->GetPercentageByPosition({0, 0, 0}, 1.0f), -1.0f);

    // The last point is replaced, not appended: the path becomes (0,0,0), (0,0,1), (0,-4,1), with
    // a length of 1 + 4 = 5. The total has to follow the change rather than keep the earlier 3.
    node->ChangeDestination({0, -4, 1});
    EXPECT_FLOAT_EQ(node->CalculateTotalLength(), 1.0f + glm::distance(glm::vec3(0, 0, 1), glm::vec3(0, -4, 1)));
}

TEST_F(GeckoBodyTest, PathsRunThroughTheNodesAheadAndOnPastTheHead)
{
    // A straight gecko of three cells facing +x on a 10 x 4 board: paths reach 6 * 10 half cells on.
    LevelData level;
    level.XSize = 10;
    level.YSize = 4;
    level.Arrows = {Arrow(10, {{3, 1}, {2, 1}, {1, 1}})};
    StartBuilt(level);
    GeckoView& gecko = Gecko(0);
    // Three cells give five nodes, one on each cell and a joint between each two, half a unit
    // apart. Even indices are cells, odd ones joints.
    ASSERT_EQ(gecko.itemViews.size(), 5u);
    EXPECT_EQ(gecko.dir, glm::vec3(1, 0, 0));
    EXPECT_EQ(gecko.Offest, 60);
    const float n = 5.0f;
    // Every node but the head runs 0.5 * (n + Offest); the head 0.5 less.
    EXPECT_FLOAT_EQ(gecko.headView->CalculateTotalLength(), 0.5f * (n - 1 + 60));
    // Node k passes through its own place and the k nodes ahead of it, then goes to one far point,
    // hence k + 2 points. The last stretch shrinks as the way to the head grows: node 1 runs 0.5 +
    // 32 units and node 4 runs 2 + 30.5, both 32.5.
    for (std::size_t k = 1; k < 5; ++k) {
        EXPECT_FLOAT_EQ(gecko.itemViews[k]->CalculateTotalLength(), 0.5f * (n + 60)) << "node " << k;
        EXPECT_EQ(gecko.itemViews[k]->path.size(), k + 2);
    }
    // The head's 32 units at a speed of 30 take about 1.07 seconds.
    EXPECT_FLOAT_EQ(gecko.MoveTime, gecko.headView->CalculateTotalLength() / 30.0f);
    EXPECT_EQ(GeckoMgr::StepOf(gecko.dir), glm::ivec2(1, 0));
}

// The larger of x and z decides the axis, and the second part of the step stands for world z. A
// tie goes to z, so (0.5, 0, 0.5) steps (0, 1). The zero vector also lands on z and, not being
// positive, steps (0, -1).
TEST_F(GeckoBodyTest, FacingPicksTheNearerGridAxis)
{
    struct Case {
        glm::vec3 dir;
        glm::ivec2 step;
    };
    const Case cases[] = {{{1, 0, 0}, {1, 0}}, {{-1, 0, 0.2f}, {-1, 0}}, {{0.5f, 0, 0.5f}, {0, 1}},
                          {{0, 0, -1}, {0, -1}}, {{0, 0, 0}, {0, -1}}};
    for (const Case& c : cases) {
        EXPECT_EQ(GeckoMgr::StepOf(c.dir), c.step) << c.dir.x << "," << c.dir.z;
    }
}

// Cell i of the list is node 2i. The L turns at its third cell, node 4; the U turns at (1,1) and
// (3,1), nodes 4 and 8. The ends have a neighbour on one side only and so never count as turns.
TEST_F(GeckoBodyTest, OnlyCellNodesWhereTheBodyTurnsGetACorner)
{
    struct Case {
        const char* shape;
        std::vector<std::pair<int, int>> cells;
        int corners;
    };
    const Case cases[] = {
        {"straight", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 0},
        {"L", {{1, 3}, {1, 2}, {1, 1}, {2, 1}}, 1},
        {"U", {{1, 3}, {1, 1 + 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}}, 2},
    };
    for (const Case& c : cases) {
        LevelData level;
        level.XSize = 6;
        level.YSize = 6;
        ArrowData arrow;
        for (const auto& [x, y] : c.cells) {
            arrow.Indices.push_back(y * 6 + x);
        }
        level.Arrows = {arrow};
        StartBuilt(level);
        GeckoView& gecko = Gecko(0);
        EXPECT_EQ(gecko.CornerCount(), c.corners) << c.shape;
        // Starting at 1 and stepping by 2 visits just the joints, which lie midway between two
        // cells and so always on a straight piece.
        for (std::size_t k = 1; k < gecko.itemViews.size(); k += 2) {
            EXPECT_FALSE(gecko.itemViews[k]->hasCorner()) << c.shape << ": joint node " << k;
        }
        Send::SendMsg(SendType::GameOver);
    }
}

// Where a pair of legs is drawn (0 fore, 1 hind): between its two feet.
glm::vec3 DrawnPair(const GeckoLimbsProxy& limbs, std::size_t pair)
{
    // The feet's matrices are relative to the pair's renderer, so its world matrix has to be
    // applied to them.
    const auto parts = limbs.legPairs[pair]->parts();
    const glm::mat4 world = limbs.legPairs[pair]->transform().localToWorldMatrix();
    // Column 3 of a matrix is its translation, with a w of 1. The sum of two has a w of 2, so the
    // world translation is added twice as well, and halving the result gives the true midpoint.
    return glm::vec3(world * (parts[0].matrix[3] + parts[1].matrix[3])) * 0.5f;
}

TEST_F(GeckoBodyTest, LegsSitOnTheNodesTheirCountGives)
{
    struct Case {
        int cells;
        int fore;
        int hind;
    };
    // Two cells make three nodes, with the legs on nodes 1 and 2. From three cells on the fore
    // legs stay at node 2, the second cell, while the hind legs move back with the length: node 5
    // of nine, node 9 of fifteen.
    for (const Case& c : {Case{2, 1, 2}, Case{5, 2, 5}, Case{3, 2, 3}, Case{8, 2, 9}}) {
        LevelData level;
        level.XSize = 10;
        level.YSize = 3;
        ArrowData arrow;
        for (int i = 0; i < c.cells; ++i) {
            // The head takes the highest x and the body trails down to x = 1 on the middle row.
            // The gecko therefore faces +x, and running makes x grow, which the last check of the
            // loop relies on.
            arrow.Indices.push_back(1 * 10 + (c.cells - i));
        }
        level.Arrows = {arrow};
        StartBuilt(level);
        GeckoView& gecko = Gecko(0);
        ASSERT_NE(gecko.limbsProxy, nullptr);
        GeckoLimbsProxy& limbs = *gecko.limbsProxy;
        EXPECT_EQ(limbs.foreLegIndex, c.fore) << c.cells << " cells";
        EXPECT_EQ(limbs.hindLegIndex, c.hind) << c.cells << " cells";
        // At rest the legs are drawn where their nodes rest, with no objects of their own; on the move they ride
        // on the nodes' objects.
        const GeckoItemView& fore = *gecko.itemViews[static_cast<std::size_t>(c.fore)];
        const GeckoItemView& hind = *gecko.itemViews[static_cast<std::size_t>(c.hind)];
        EXPECT_FALSE(limbs.LegsAttached()) << c.cells << " cells";
        for (std::size_t pair = 0; pair < 2; ++pair) {
            ASSERT_NE(limbs.legPairs[pair], nullptr);
            ASSERT_EQ(limbs.legPairs[pair]->parts().size(), 2u) << "two feet a pair";
        }
        EXPECT_NEAR(DrawnPair(limbs, 0).x, fore.position().x, 1e-5f) << c.cells << " cells";
        EXPECT_NEAR(DrawnPair(limbs, 1).x, hind.position().x, 1e-5f) << c.cells << " cells";
        EXPECT_NEAR(DrawnPair(limbs, 0).y, 0.04f, 1e-5f) << "on the ground";
        EXPECT_EQ(limbs.headTran->position(), gecko.headView->position());
        // Taken by value before the tap, because DrawnPair reads the live matrices.
        const float restX = DrawnPair(limbs, 1).x;
        TapGecko(0);
        ASSERT_TRUE(gecko.isMoving());
        ASSERT_TRUE(limbs.LegsAttached());
        // Hanging the leg objects below the node objects is what carries them along the path; the
        // position check after three frames confirms that the drawn feet follow.
        EXPECT_EQ(limbs.foreLegTran->parent(), fore.Tran);
        EXPECT_EQ(limbs.hindLegTran->parent(), hind.Tran);
        EXPECT_EQ(limbs.legsAni.size(), 2u) << "the legs swing on the move";
        Frames(3);
        EXPECT_NEAR(DrawnPair(limbs, 1).x, hind.position().x, 1e-5f) << "drawn where the running legs are";
        EXPECT_GT(DrawnPair(limbs, 1).x, restX + 0.5f) << "and they run";
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(GeckoBodyTest, LegsBackAtRestLieWhereTheyLayAndTheirObjectsGoBackToThePool)
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 6;
    // Gecko 0 runs up into gecko 1 and back; gecko 2 leaves.
    level.Arrows = {Arrow(3, {{1, 1}, {1, 0}}), Arrow(3, {{0, 4}, {1, 4}, {2, 4}}), Arrow(3, {{2, 1}, {2, 0}})};
    StartBuilt(level);
    GeckoView& gecko = Gecko(0);
    GeckoLimbsProxy& limbs = *gecko.limbsProxy;
    // Copies of the matrices, not references to the parts, since the run changes the parts in
    // place.
    std::vector<glm::mat4> before;
    for (const eng::MeshPartsRenderer* pair : limbs.legPairs) {
        for (const eng::Renderable::Part& part : pair->parts()) {
            before.push_back(part.matrix);
        }
    }
    // Counted before the tap takes legs out. The same number after the revival shows that the
    // borrowed pair was neither kept nor destroyed.
    const std::size_t idle = ObjectPool::Instance().IdleCount("GeckoForeLeg(Clone)");
    TapGecko(0);
    // The run lasts until the gecko has struck and come back, so the legs have been through a
    // stride by the time they are compared.
    RunUntil([&] { return !gecko.isMoving(); });
    EXPECT_TRUE(limbs.LegsAttached()) << "the red outline hangs on the legs of a gecko that struck";
    gecko.Revive();
    ASSERT_FALSE(limbs.LegsAttached());
    EXPECT_EQ(ObjectPool::Instance().IdleCount("GeckoForeLeg(Clone)"), idle);
    std::vector<glm::mat4> after;
    for (const eng::MeshPartsRenderer* pair : limbs.legPairs) {
        EXPECT_EQ(pair->sharedMaterial(), gecko.bodyMaterial);
        for (const eng::Renderable::Part& part : pair->parts()) {
            after.push_back(part.matrix);
        }
    }
    // Stops the test on a mismatch, as the loop below indexes both lists by the same number.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                EXPECT_NEAR(after[i][col][row], before[i][col][row], 1e-4f)
                    << "foot " << i << " stands as before the run, not mid-stride";
            }
        }
    }
    TapGecko(2);
    EXPECT_TRUE(Gecko(2).limbsProxy->LegsAttached()) << "a pair for the next runner, from the pool";
    Send::SendMsg(SendType::GameOver);
}

// The head's pieces as its renderers draw them: how many pieces each holds, and the matrix of the first.
struct HeadPicture {
    // Slot 0 is the top of the head, 1 the eyes and 2 the lids. A count of zero means the piece
    // draws nothing, whether its renderer is missing or merely empty.
    std::size_t pieces[3] = {0, 0, 0};
    // Stays all zero when no top is drawn. A real pose has a 1 in its last corner, so a missing
    // top cannot pass for a resting one.
    glm::mat4 top{0.0f};
};

HeadPicture PictureOf(const GeckoLimbsProxy& limbs)
{
    HeadPicture picture;
    for (std::size_t i = 0; i < 3; ++i) {
        if (const eng::MeshPartsRenderer* piece = limbs.headParts[i]) {
            picture.pieces[i] = piece->parts().size();
        }
    }
    if (limbs.headParts[0] && !limbs.headParts[0]->parts().empty()) {
        picture.top = limbs.headParts[0]->parts().front().matrix;
    }
    return picture;
}

void ExpectSameMatrix(const glm::mat4& a, const glm::mat4& b, const char* what)
{
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(a[col][row], b[col][row], 1e-4f) << what;
        }
    }
}

// Measures how far the lids are stretched along their own z axis, as the length of that matrix
// column. The value rises as the lids close over the eyes. A result of -1 means no lids are drawn,
// which differs from 0, where they are present but squashed flat.
float LidsOpening(const GeckoLimbsProxy& limbs)
{
    const eng::MeshPartsRenderer* lids = limbs.headParts[GeckoLimbsProxy::HEAD_LIDS];
    if (!lids || lids->parts().empty()) {
        return -1.0f;
    }
    return glm::length(glm::vec3(lids->parts().front().matrix[2]));
}

TEST_F(GeckoBodyTest, AHeadIsObjectsOnlyWhileItBlinksAndAStoppedBlinkHoldsUntilItMayPlayAgain)
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 6;
    level.Arrows = {Arrow(3, {{1, 1}, {1, 0}}), Arrow(3, {{0, 4}, {1, 4}, {2, 4}})};
    StartBuilt(level);
    Frames(2);
    GeckoLimbsProxy& limbs = *Gecko(0).limbsProxy;
    auto* culler = limbs.gameObject().GetComponent<AnimatorCullingByCamera>();
    ASSERT_NE(culler, nullptr);
    // Without this the head would not blink at all, as the last part of the test shows.
    culler->SetAnimatorActive(true);  // as the culling manager does for a head in view
    const std::size_t idle = ObjectPool::Instance().IdleCount("GeckoHead(Clone)");
    const HeadPicture rest = PictureOf(limbs);
    EXPECT_FALSE(limbs.HeadAttached());
    EXPECT_EQ(rest.pieces[0], 1u);
    EXPECT_EQ(rest.pieces[1], 1u) << "the eyes";
    EXPECT_EQ(rest.pieces[2], 0u) << "resting lids lie flat and draw nothing";
    EXPECT_EQ(limbs.headTran->childCount(), 0) << "no objects below a resting head";
    ASSERT_NE(limbs.headShadow, nullptr);
    EXPECT_EQ(limbs.headShadow->parts().size(), 1u) << "the shadow is drawn as the head rests";

    // A whole blink, then back to rest.
    limbs.HeadAni();
    ASSERT_TRUE(limbs.HeadAttached());
    EXPECT_NE(limbs.headAni->GetCurrentState(), GeckoLimbsProxy::HEAD_REST_STATE);
    // The wait is bounded, so the condition is asserted once more after it: a blink that never
    // ended fails there.
    RunUntil([&] { return !limbs.HeadAttached(); }, 200);
    EXPECT_FALSE(limbs.HeadAttached()) << "the blink ended";
    EXPECT_EQ(ObjectPool::Instance().IdleCount("GeckoHead(Clone)"), idle);
    ExpectSameMatrix(PictureOf(limbs).top, rest.top, "the top rests where it did");
    EXPECT_EQ(PictureOf(limbs).pieces[2], 0u);

    // Stopped mid-blink: frozen with the lids squashed, until allowed again, when it starts from rest.
    limbs.HeadAni();
    // The blink has to be caught with the lids visibly out. Stopping it at rest would prove
    // nothing about how a half-played blink is frozen.
    RunUntil([&] { return LidsOpening(limbs) > 0.2f; }, 120);
    ASSERT_GT(LidsOpening(limbs), 0.2f) << "every blink closes the lids";
    culler->SetAnimatorActive(false);
    Frames(30);
    EXPECT_TRUE(limbs.HeadAttached()) << "a stopped blink keeps its objects";
    EXPECT_FALSE(limbs.headAni->enabled());
    // Exactly 0 and not -1: the lids are still a drawn piece, only without height.
    EXPECT_EQ(LidsOpening(limbs), 0.0f);
    culler->SetAnimatorActive(true);
    // The head does not let go of its objects at the call itself; a frame has to pass before it is
    // seen at rest.
    Frame();
    EXPECT_FALSE(limbs.HeadAttached()) << "allowed again, the head starts from its authored pose, at rest";
    ExpectSameMatrix(PictureOf(limbs).top, rest.top, "the top is not left turned");

    // A stopped head does not blink.
    culler->SetAnimatorActive(false);
    // While the animator is held inactive the request is dropped rather than kept for later, so no
    // objects are taken from the pool.
    limbs.HeadAni();
    EXPECT_FALSE(limbs.HeadAttached());
    culler->SetAnimatorActive(true);
    Send::SendMsg(SendType::GameOver);
}

TEST_F(GeckoBodyTest, AStruckHeadWhirlsItsEyesAsObjectsAndRestsOnceRevived)
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 6;
    level.Arrows = {Arrow(3, {{1, 1}, {1, 0}}), Arrow(3, {{0, 4}, {1, 4}, {2, 4}})};
    LevelInfo& info = StartBuilt(level);
    GeckoView& gecko = Gecko(0);
    GeckoLimbsProxy& limbs = *gecko.limbsProxy;
    const HeadPicture rest = PictureOf(limbs);
    TapGecko(0);
    RunUntil([&] { return !gecko.isMoving(); });
    ASSERT_TRUE(limbs.HeadAttached());
    ASSERT_NE(limbs.whirlEyeGo, nullptr);
    // The whirling eyes hang below the head object, so they leave together with it when the head
    // goes back to rest.
    EXPECT_EQ(limbs.whirlEyeGo->transform().parent(), &limbs.headGo->transform());
    EXPECT_EQ(PictureOf(limbs).pieces[1], 0u) << "the whirling eyes stand in for the eyes";
    ASSERT_FALSE(limbs.redOutlineList.empty());
    // The first outline in the list belongs to the head; those of the legs come after it.
    EXPECT_EQ(limbs.redOutlineList.front()->transform().parent(), &limbs.headGo->transform());
    // Unlike a blink, the whirl has no end of its own, so sixty frames later the head must still
    // be made of objects.
    Frames(60);
    EXPECT_TRUE(limbs.HeadAttached()) << "still whirling";

    Send::SendMsg(SendType::Revive, {&info});
    // The eyes are switched back and a frame is run before looking, since the head is released by
    // the frame and not by the call.
    limbs.SetEye(false);
    Frame();
    EXPECT_FALSE(limbs.HeadAttached());
    EXPECT_EQ(limbs.whirlEyeGo, nullptr) << "the whirling eyes went back with the head";
    EXPECT_EQ(PictureOf(limbs).pieces[1], 1u);
    ExpectSameMatrix(PictureOf(limbs).top, rest.top, "the head rests where it did");
    Send::SendMsg(SendType::GameOver);
}

TEST_F(GeckoBodyTest, ARestingGeckoIsDrawnFromItsNodesSharedMeshesWhoseStandInsGetCheaper)
{
    LevelData level;
    level.XSize = 8;
    level.YSize = 3;
    level.Arrows = {Arrow(8, {{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}})};
    StartBuilt(level);
    GeckoView& gecko = Gecko(0);
    ASSERT_TRUE(gecko.IsCombinedShown());
    ASSERT_NE(gecko.combinedRenderer, nullptr);
    // Walks a stand-in chain: every level switches in at a smaller size than the one before and is no dearer.
    const auto deepest = [](const eng::Mesh& top, const std::string& what) {
        const eng::Mesh* mesh = &top;
        int levels = 0;
        while (mesh->lod()) {
            EXPECT_LE(mesh->lod()->triangles().size(), mesh->triangles().size()) << what << " level " << levels;
            if (mesh->lod()->lod()) {
                EXPECT_LE(mesh->lod()->lodPixels(), mesh->lodPixels()) << what << " level " << levels;
            }
            mesh = mesh->lod().get();
            ++levels;
        }
        return std::make_pair(mesh, levels);
    };
    // The body: every node's segment (head node aside), its rim and the corner pieces, as shared meshes, none
    // of them vanishing.
    const auto body = gecko.combinedRenderer->parts();
    const std::size_t nodes = gecko.itemViews.size() - 1;
    // Five cells make nine nodes, eight without the head. Each of the eight gives a segment and a
    // rim, and a straight body adds no corner pieces, so 16 parts are expected here.
    EXPECT_EQ(body.size(), 2 * nodes + static_cast<std::size_t>(gecko.CornerCount()));
    for (const eng::Renderable::Part& part : body) {
        EXPECT_GT(part.mesh.use_count(), 2) << "shared with the nodes and the mesh cache, never copied";
        const auto [last, levels] = deepest(*part.mesh, part.mesh->name);
        EXPECT_GE(levels, 1) << part.mesh->name;
        EXPECT_FALSE(last->triangles().empty()) << part.mesh->name << ": the body itself never vanishes";
    }
    // The order of the parts matters as well as their number, and comparing pointers shows that it
    // is the very mesh node 1 rests with, not an equal one.
    EXPECT_EQ(body.back().mesh, gecko.itemViews[1]->restMesh()) << "the segment behind the head last";
    // The shadow layers are too faint to see on a whole big board: their last stand-in draws nothing.
    eng::Transform& layers = gecko.combinedMeshGo->transform();
    ASSERT_GT(layers.childCount(), 0);
    for (int i = 0; i < layers.childCount(); ++i) {
        const auto* renderer = layers.GetChild(i)->gameObject().GetComponent<eng::Renderable>();
        ASSERT_NE(renderer, nullptr);
        // Each shadow layer has one part per node behind the head and, unlike the body, no rims or
        // corners.
        ASSERT_EQ(renderer->parts().size(), nodes);
        for (const eng::Renderable::Part& part : renderer->parts()) {
            const auto [last, levels] = deepest(*part.mesh, part.mesh->name);
            // Two levels at least: a cheaper shadow first, then the empty one. The body checked
            // above needs only one and may not end empty.
            EXPECT_GE(levels, 2) << part.mesh->name;
            EXPECT_TRUE(last->triangles().empty()) << part.mesh->name;
        }
    }
    // The details that vanish (eyes, the head's shadow, the leg pairs, the body's shadows; the lids once they
    // first move) are one group the world pass skips whole on a far board; one that never vanished would keep
    // the whole group looked at.
    auto* details = gecko.go->GetComponent<eng::LodGroup>();
    ASSERT_NE(details, nullptr);
    // The fixed four are the eyes, the head's shadow and the two leg pairs; each shadow layer adds
    // one. The lids are not yet counted, as this gecko has not blinked.
    EXPECT_EQ(details->memberCount(), 4u + static_cast<std::size_t>(layers.childCount()));
    EXPECT_GT(details->cutoffPixelsPerUnit(), 0.0f);
    Send::SendMsg(SendType::GameOver);
}

TEST_F(GeckoBodyTest, NeighbouringSegmentsNeverShareAVariantAndTheTailIsTheLast)
{
    LevelData level;
    level.XSize = 12;
    level.YSize = 3;
    ArrowData arrow;
    // Twelve cells from the right edge to the left give 23 nodes, enough neighbours for a repeated
    // variant to show.
    for (int x = 11; x >= 0; --x) {
        arrow.Indices.push_back(12 + x);
    }
    level.Arrows = {arrow};
    // Built several times, so that one lucky choice of variants does not pass for the rule.
    for (int round = 0; round < 5; ++round) {
        StartBuilt(level);
        const GeckoView& gecko = Gecko(0);
        const std::size_t n = gecko.itemViews.size();
        // The loop stops short of the last node, whose variant 3 is reserved for the tail. Since
        // the others stay within 0 to 2, the tail differs from its neighbour without a check.
        for (std::size_t k = 1; k + 1 < n; ++k) {
            EXPECT_NE(gecko.itemViews[k]->meshIndex, gecko.itemViews[k - 1]->meshIndex) << "node " << k;
            EXPECT_LE(gecko.itemViews[k]->meshIndex, 2);
        }
        EXPECT_EQ(gecko.itemViews[n - 1]->meshIndex, 3);
        EXPECT_TRUE(gecko.itemViews[n - 1]->isTail);
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(GeckoBodyTest, SpeedStaysAtThirtyOnTheFirstLevelsAndGrowsToThirtySixLater)
{
    LevelData level;
    // The path goes on for 6 * 400 half cells, 1200 units, while the longest case covers at most
    // 360 units at full speed.
    level.XSize = 400;  // a long way out, so the run lasts
    level.YSize = 3;
    level.Arrows = {Arrow(400, {{1, 1}, {0, 1}})};
    struct Case {
        int currentLevel;
        float startSpeed;
        float seconds;
        float expected;
    };
    // Up to level 3 the speed holds. From level 4 it gains 0.15 a second: 4 seconds add 0.6 and 10
    // seconds add 1.5. Starting at 35.9, two seconds would give 36.2, which is cut to 36.
    const Case cases[] = {{1, 30.0f, 4.0f, 30.0f},
                          {3, 30.0f, 10.0f, 30.0f},
                          {4, 30.0f, 4.0f, 30.6f},
                          {9, 30.0f, 10.0f, 31.5f},
                          {4, 35.9f, 2.0f, 36.0f}};
    for (const Case& c : cases) {
        SetCurrentLevel(c.currentLevel);
        StartBuilt(level);
        GeckoView& gecko = Gecko(0);
        TapGecko(0);
        ASSERT_TRUE(gecko.isMoving());
        // Set after the tap, so that the start of the run cannot overwrite it.
        gecko.currentSpeed = c.startSpeed;
        const int steps = static_cast<int>(c.seconds * 10.0f);
        for (int i = 0; i < steps; ++i) {
            // The gecko is updated directly in steps of 0.1 seconds, so the elapsed time is exact
            // and does not depend on the length of a frame.
            gecko.Update(0.1f);
        }
        EXPECT_NEAR(gecko.currentSpeed, c.expected, 1e-3f) << "level " << c.currentLevel;
        // The speed means something only if the run lasted through the whole measured time.
        EXPECT_TRUE(gecko.isMoving());
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(GeckoBodyTest, AGeckoWithAClearWayIsRemovedAtTheTapAndHiddenAtTheEnd)
{
    // Created before the tap, because the message is sent during it.
    BusListener removed(SendType::RemoveGecko);
    StartBuilt(FreeColumns(2));
    GeckoView& gecko = Gecko(0);
    TapGecko(0);
    EXPECT_EQ(removed.count(), 1u);
    // The gecko counts as gone as soon as its way is known to be clear; the run that follows is
    // only shown. Its object therefore stays active until the share of the path reaches 1.
    EXPECT_EQ(gecko.percent, 0.0f) << "removed before it has moved";
    EXPECT_FALSE(gecko.IsCombinedShown()) << "the nodes are drawn while it runs";
    EXPECT_TRUE(gecko.go->activeSelf());
    RunUntil([&] { return !gecko.isMoving(); });
    EXPECT_GE(gecko.percent, 1.0f);
    EXPECT_FALSE(gecko.go->activeSelf());
}

// The striker comes up column 2 and meets the cell (2,5), the second cell of the struck gecko and
// thus its node 2. Nodes 1 and 3 are the neighbours that give way a little, and node 4 is too far
// off to move.
TEST_F(GeckoBodyTest, AStruckGeckoWobblesItsNodeAndNeighboursAndIgnoresTaps)
{
    LevelData level;
    level.XSize = 5;
    level.YSize = 8;
    // Gecko 0 faces up into the middle cell of gecko 1, which lies across and faces left into gecko 2.
    level.Arrows = {Arrow(5, {{2, 1}, {2, 0}}), Arrow(5, {{1, 5}, {2, 5}, {3, 5}}), Arrow(5, {{0, 5}, {0, 6}})};
    StartBuilt(level);
    GeckoView& striker = Gecko(0);
    GeckoView& struck = Gecko(1);
    TapGecko(0);
    RunUntil([&] { return struck.isHit; });
    ASSERT_TRUE(struck.isHit);
    EXPECT_FALSE(struck.IsCombinedShown());
    // The hit has only just been noticed, so a frame is needed for the push to show in the
    // positions.
    Frame();
    // Node 2 (the cell (2,5)) is pushed up the board, its neighbours less.
    const glm::vec3 rest = struck.itemViews[2]->StartPos();
    const float push = struck.itemViews[2]->position().z - rest.z;
    const float neighbour = struck.itemViews[1]->position().z - struck.itemViews[1]->StartPos().z;
    EXPECT_GT(push, 0.05f);
    EXPECT_GT(neighbour, 0.0f);
    EXPECT_LT(neighbour, push);
    EXPECT_NEAR(struck.itemViews[4]->position().z, struck.itemViews[4]->StartPos().z, 1e-5f) << "farther nodes stay";
    TapGecko(1);
    EXPECT_FALSE(struck.isMoving()) << "no tap during the wobble";
    // Both have to finish, since the striker's way back and the wobble need not end on the same
    // frame.
    RunUntil([&] { return !struck.isHit && !striker.isMoving(); });
    EXPECT_NEAR(struck.itemViews[2]->position().z, rest.z, 1e-4f);
    EXPECT_TRUE(struck.IsCombinedShown());
    EXPECT_TRUE(striker.info().DoDamage());
    EXPECT_TRUE(striker.IsAssistShown() == false);
}

// Covers what a revival clears for good and what may come again. The outlines go and stay away on
// the second strike, while the whirling eyes return each time.
TEST_F(GeckoBodyTest, ARevivedGeckoThatStrikesAgainGetsNoNewRedOutlines)
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 6;
    level.Arrows = {Arrow(3, {{1, 1}, {1, 0}}), Arrow(3, {{0, 4}, {1, 4}, {2, 4}}), Arrow(3, {{2, 1}, {2, 0}})};
    LevelInfo& info = StartBuilt(level);
    GeckoView& gecko = Gecko(0);
    TapGecko(0);
    RunUntil([&] { return !gecko.isMoving(); });
    ASSERT_NE(gecko.itemViews[1]->redOutlineProxy, nullptr);
    EXPECT_EQ(gecko.limbsProxy->redOutlineList.size(), 3u) << "head, fore legs, hind legs";
    EXPECT_TRUE(gecko.limbsProxy->whirlEyeGo->activeSelf());

    Send::SendMsg(SendType::Revive, {&info});
    EXPECT_EQ(gecko.itemViews[1]->redOutlineProxy, nullptr);
    EXPECT_TRUE(gecko.limbsProxy->redOutlineList.empty());
    TapGecko(0);
    RunUntil([&] { return !gecko.isMoving(); });
    EXPECT_TRUE(gecko.limbsProxy->whirlEyeGo->activeSelf()) << "the eyes still whirl";
    EXPECT_EQ(gecko.itemViews[1]->redOutlineProxy, nullptr);
    EXPECT_TRUE(gecko.limbsProxy->redOutlineList.empty());

    // The next build of the level starts the outlines afresh.
    info.SetContiune(true);
    // The gecko is fetched anew after this, because the earlier reference belongs to the build
    // that has just been replaced. The outline must be there without any tap, from the saved state
    // alone.
    Restart(info);
    EXPECT_NE(Gecko(0).itemViews[1]->redOutlineProxy, nullptr) << "a saved strike shows red at once";
}

// The hole is armed by a message and spent by the next tap. The escape is recorded at the tap, yet
// the removal is announced only once the body has gone down, unlike a run with a clear way, where
// it comes at once.
TEST_F(GeckoBodyTest, AGeckoSinksIntoAHoleWithOneEffectPerNodeAndLeavesWhenItCloses)
{
    LevelData level;
    level.XSize = 6;
    level.YSize = 6;
    // A four-cell gecko facing up into another: it needs no clear way for the hole.
    level.Arrows = {Arrow(6, {{1, 3}, {1, 2}, {1, 1}, {1, 0}}), Arrow(6, {{0, 5}, {1, 5}, {2, 5}}),
                    Arrow(6, {{4, 1}, {4, 0}})};
    BusListener fx(SendType::FxPlay);
    BusListener removed(SendType::RemoveGecko);
    BusListener useHole(SendType::UseHole);
    StartBuilt(level);
    GeckoView& gecko = Gecko(0);
    Send::SendMsg(SendType::UseHole, {true});
    ASSERT_TRUE(GeckoMgr::Instance().isCanUseHole());
    TapGecko(0);
    EXPECT_EQ(gecko.moveType, MoveType::MoveHole);
    EXPECT_TRUE(gecko.info().Escape());
    EXPECT_FALSE(GeckoMgr::Instance().isCanUseHole()) << "the booster is spent";
    EXPECT_FALSE(gecko.HeadPoint()->gameObject().activeSelf());
    ASSERT_NE(gecko.holeProxy, nullptr);
    // Guards the order: a removal sent at the tap would satisfy the wait below immediately, before
    // any node had sunk.
    EXPECT_EQ(removed.count(), 0u);

    RunUntil([&] { return removed.count() > 0; }, 600);
    // Colours count from 0 and the effect names from 1, so colour 0 plays holeEatFX_1.
    const std::string effect = fmt::format("holeEatFX_{}", gecko.color + 1);
    // Four cells make seven nodes, and all their effects play at one spot, half a unit above the
    // head's cell (1,3), as each node reaches the hole there.
    ASSERT_EQ(fx.count(), 7u) << "one per node of a four-cell gecko";
    for (const SendArgs& args : fx.payloads) {
        EXPECT_EQ(ArgAt(args, 0).AsString(), effect);
        EXPECT_EQ(ArgAt(args, 1).AsVector3(), glm::vec3(1, 0.5f, 3));
    }
    EXPECT_EQ(removed.count(), 1u);
    EXPECT_FALSE(gecko.go->activeSelf());
    EXPECT_TRUE(gecko.HeadPoint()->gameObject().activeSelf()) << "the head cell shows again";
    EXPECT_NEAR(gecko.holeProxy->transform().localScale().x, 0.0f, 1e-5f) << "the hole closed";
    // (1,1) is a cell of the body, not the head's, so this shows that cells behind the hole are
    // freed too.
    EXPECT_FALSE(GeckoMgr::Instance().PointAt({1, 1})->InUse);
    EXPECT_LT(gecko.headView->Tran->position().y, 0.0f) << "it went down";
}

}  // namespace
}  // namespace board_test
