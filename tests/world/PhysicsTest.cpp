/*
 * Places box and sphere colliders in a small world and checks what Physics ray casts report: which
 * object, how far, where, and with what surface normal. Each test builds its scene through the
 * fixture's Box and Sphere helpers, casts rays, and compares the outcome by object name, with a
 * miss turned into a name of its own. Expected distances follow from the collider's centre and
 * half size along the ray. Physics is used through static calls, so a test that changes its sync
 * setting has to put it back.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

namespace {

using eng::BoxCollider;
using eng::GameObject;
using eng::Physics;
using eng::Ray;
using eng::SphereCollider;

class PhysicsTest : public WorldFixture {
protected:
    // Position and layer are set before the collider is added, while the size comes after it, so
    // the collider exists briefly with its initial size.
    static BoxCollider* Box(const std::string& name, const glm::vec3& at, const glm::vec3& size, int layer = 0)
    {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->layer = layer;
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    static SphereCollider* Sphere(const std::string& name, const glm::vec3& at, float radius, int layer = 0)
    {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->layer = layer;
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        return sphere;
    }
    // A miss becomes the string "nothing", so hits and misses share one comparison; no test object
    // may carry that name.
    static std::string HitName(const std::optional<eng::RaycastHit>& hit)
    {
        return hit ? hit->gameObject()->name() : std::string("nothing");
    }
};

TEST_F(PhysicsTest, RayFromAboveHitsTheNearestColliderWithinReachAndLayers)
{
    Box("dot", {0, 0, 0}, {1, 0.2f, 1});
    // The ball's top is at y = 1.5, so a ray from y = 10 meets it after 8.5; the dot's top at y =
    // 0.1 is 9.9 away.
    Sphere("ball", {0, 1, 0}, 0.5f);
    Box("hidden", {3, 0, 0}, {1, 1, 1}, 8);
    Box("ignored", {6, 0, 0}, {1, 1, 1}, Physics::IGNORE_RAYCAST_LAYER);
    struct Case {
        const char* what;
        Ray ray;
        float maxDistance;
        // One bit per layer: 1u << 8 admits layer 8 alone, and its complement admits every layer
        // but that one.
        std::uint32_t mask;
        std::string expected;
        // Compared only when something is hit, so the 0 in the miss cases is a filler.
        float distance;
    };
    const glm::vec3 down(0, -1, 0);
    // The ray at (0.45, 0.45) passes about 0.64 from the ball's axis, beyond its radius of 0.5,
    // yet within the dot's half width of 0.5. The ray starting inside the ball must not report the
    // ball itself: it goes on to the dot's top, 1 - 0.1 = 0.9 below.
    const std::vector<Case> cases{
        {"nearest first", Ray({0, 10, 0}, down), 100.0f, Physics::DEFAULT_RAYCAST_LAYERS, "ball", 8.5f},
        {"off the ball, onto the dot", Ray({0.45f, 10, 0.45f}, down), 100.0f, Physics::DEFAULT_RAYCAST_LAYERS, "dot",
         9.9f},
        {"short of the ball", Ray({0, 10, 0}, down), 8.0f, Physics::DEFAULT_RAYCAST_LAYERS, "nothing", 0.0f},
        {"reaching exactly", Ray({0, 10, 0}, down), 8.5f, Physics::DEFAULT_RAYCAST_LAYERS, "ball", 8.5f},
        {"layer not asked for", Ray({3, 10, 0}, down), 100.0f, ~(1u << 8), "nothing", 0.0f},
        {"layer asked for", Ray({3, 10, 0}, down), 100.0f, 1u << 8, "hidden", 9.5f},
        {"ignore-raycast layer by default", Ray({6, 10, 0}, down), 100.0f, Physics::DEFAULT_RAYCAST_LAYERS, "nothing",
         0.0f},
        {"sideways through both", Ray({-10, 0, 0}, {1, 0, 0}), 100.0f, Physics::ALL_LAYERS, "dot", 9.5f},
        {"pointing away", Ray({0, 10, 0}, {0, 1, 0}), 100.0f, Physics::ALL_LAYERS, "nothing", 0.0f},
        {"starting inside the ball", Ray({0, 1, 0}, down), 100.0f, Physics::ALL_LAYERS, "dot", 0.9f},
        {"beside everything", Ray({1.0f, 10, 1.0f}, down), 100.0f, Physics::ALL_LAYERS, "nothing", 0.0f},
    };
    for (const Case& c : cases) {
        const auto hit = Physics::Raycast(c.ray, c.maxDistance, c.mask);
        // Stops at a wrong name, since the distance and point checks mean nothing for another
        // object.
        ASSERT_EQ(HitName(hit), c.expected) << c.what;
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.what;
            ExpectNear(hit->point, c.ray.GetPoint(c.distance), 1e-4f, c.what);
        }
    }
}

TEST_F(PhysicsTest, HitsTurnedAndScaledBoxesWhereTheyAre)
{
    BoxCollider* box = Box("turned", {2, 0, 0}, {1, 1, 1});
    box->transform().SetEulerAngles({0, 45, 0});
    box->transform().SetLocalScale({2, 1, 1});
    // The centre is in local units, so the x scale of 2 turns 0.25 into 0.5 in the world.
    box->SetCenter({0.25f, 0, 0});
    // The box's x axis now runs along (cos 45, 0, -sin 45); its centre sits 0.5 along it.
    const glm::vec3 axis(std::sqrt(0.5f), 0.0f, -std::sqrt(0.5f));
    const glm::vec3 centre = glm::vec3(2, 0, 0) + axis * 0.5f;
    const auto hit = Physics::Raycast(Ray(centre + glm::vec3(0, 5, 0), {0, -1, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
    ExpectNear(hit->normal, {0, 1, 0}, 1e-5f, "top face");
    // The half width is 1 after scaling, so a ray starting 5 from the centre travels 4 to the end
    // face.
    const auto side = Physics::Raycast(Ray(centre + axis * 5.0f, -axis));
    ASSERT_TRUE(side);
    EXPECT_NEAR(side->distance, 4.0f, 1e-4f) << "half of the doubled width from the centre";
    ExpectNear(side->normal, axis, 1e-4f, "end face");
    // Along its axis the box covers -0.5 to 1.5 from the object's position, so -0.7 misses. If the
    // centre offset were ignored, it would cover -1 to 1 and be hit.
    EXPECT_FALSE(Physics::Raycast(Ray(glm::vec3(2, 5, 0) - axis * 0.7f, {0, -1, 0}))) << "outside the turned box";
}

TEST_F(PhysicsTest, CollidersAreFoundWhereTheyAreNowAndOnlyWhileEnabled)
{
    BoxCollider* box = Box("dot", {0, 0, 0}, {1, 1, 1});
    const Ray at5(glm::vec3(5, 10, 0), {0, -1, 0});
    EXPECT_FALSE(Physics::Raycast(at5));
    box->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(HitName(Physics::Raycast(at5)), "dot") << "a moved collider is found at once";

    GameObject* parent = GameObject::Create("board");
    box->transform().SetParent(&parent->transform());
    // The box sat at x = 5 in the world, so moving its parent by -5 brings it to the origin.
    parent->transform().SetPosition({-5, 0, 0});
    EXPECT_FALSE(Physics::Raycast(at5)) << "moving the parent moves the collider";
    EXPECT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0})));

    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0})));
    box->SetEnabled(true);
    parent->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0})));
    parent->SetActive(true);
    EXPECT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0})));
    // Destroying the parent takes the child's collider along, hence the count of zero.
    GameObject::DestroyImmediate(parent);
    EXPECT_EQ(Physics::colliderCount(), 0);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0})));

    // With syncing per frame only, an explicit sync brings a move in.
    Physics::SetAutoSyncTransforms(false);
    BoxCollider* late = Box("late", {0, 0, 0}, {1, 1, 1});
    // A new collider is found without an explicit sync, even with automatic syncing off.
    EXPECT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0})));
    late->transform().SetPosition({5, 0, 0});
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast(at5));
    // The checks above are EXPECTs, which carry on after a failure, so this restore is still
    // reached.
    Physics::SetAutoSyncTransforms(true);
}

TEST_F(PhysicsTest, RaycastAllListsEveryHitNearestFirst)
{
    Box("low", {0, 0, 0}, {1, 1, 1});
    Sphere("high", {0, 3, 0}, 0.5f);
    Box("middle", {0, 1.5f, 0}, {1, 1, 1});
    Box("big", {0, -5, 0}, {200, 1, 200});  // spans the whole grid
    // The tops lie 6.5, 8, 9.5 and 14.5 below the origin, an order different from that of
    // creation.
    const auto hits = Physics::RaycastAll(Ray({0, 10, 0}, {0, -1, 0}));
    std::vector<std::string> names;
    for (const auto& h : hits) {
        names.push_back(h.gameObject()->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"high", "middle", "low", "big"}));
    eng::RaycastHit two[2];
    // The array's size caps the result, and the two kept must be the nearest.
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray({0, 10, 0}, {0, -1, 0}), two), 2);
    EXPECT_EQ(two[1].gameObject()->name(), "middle");
    // The middle box is exactly 8 away, so the limit is inclusive.
    EXPECT_EQ(Physics::RaycastAll(Ray({0, 10, 0}, {0, -1, 0}), 8.0f).size(), 2u);
}

TEST_F(PhysicsTest, PointerRayFindsTheDotOfEveryCellOnAFullBoard)
{
    // 60 x 60 dots of 0.9 on cells one unit apart, seen by the board camera.
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The name encodes the cell, which lets a hit be checked against the cell that was
            // tapped.
            Box(std::to_string(x) + "," + std::to_string(y), {x, 0.5f, y}, {0.9f, 0.2f, 0.9f});
        }
    }
    eng::Camera* camera = TopDownCamera({29.5f, 30.0f, 29.5f}, 36.0f, {750, 1334});
    for (int y = 0; y < 60; y += 7) {
        for (int x = 0; x < 60; x += 3) {
            // A tap a little off the cell centre still lands on its dot; a tap between dots lands on nothing.
            const glm::vec3 onDot = camera->WorldToScreenPoint({x + 0.3f, 0.5f, y - 0.3f});
            const auto hit = Physics::Raycast(camera->ScreenPointToRay(glm::vec2(onDot)));
            EXPECT_EQ(HitName(hit), std::to_string(x) + "," + std::to_string(y));
            const glm::vec3 between = camera->WorldToScreenPoint({x + 0.5f, 0.5f, y + 0.5f});
            EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay(glm::vec2(between))));
        }
    }
    // A slanted ray across the board meets the first dot on its way.
    const auto slanted = Physics::Raycast(Ray({-5.0f, 5.5f, 10.0f}, {1.0f, -1.0f, 0.0f}));
    EXPECT_EQ(HitName(slanted), "0,10");
}

}  // namespace
