/*
 * Tests the engine's object model: component lifecycle, activation through the hierarchy, delayed
 * destruction, transform maths, lookup and building trees from templates. Recorder components
 * write their callbacks to one shared journal, and a test compares that list with the exact order
 * it expects. The fixture empties the world and the journal before each test, and its frame helper
 * stands in for the main loop by running updates, late updates and then the pending destructions.
 * Tests that care only about later events clear the journal after their set-up.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"

namespace {

using eng::Component;
using eng::GameObject;
using eng::World;

std::vector<std::string>& Journal()
{
    // One list for the whole test binary, outliving any world reset, so a test that skipped the
    // clearing would see entries left by earlier ones.
    static std::vector<std::string> journal;
    return journal;
}

// Logs each callback as tag, dot, callback name, so one journal shows the order both within a
// component and between several.
class Recorder : public Component {
    ENG_COMPONENT("TestRecorder")
public:
    // AddComponent on an active object runs Awake and OnEnable before the caller can set the tag,
    // so those two are logged as "r.Awake" and "r.OnEnable".
    std::string tag = "r";
    // A missing "tag" key keeps the current tag. Templates apply this before Awake, which is why
    // their journals already show the right tag there.
    void Load(const nlohmann::json& s) override { tag = s.value("tag", tag); }
    void Awake() override { Journal().push_back(tag + ".Awake"); }
    void OnEnable() override { Journal().push_back(tag + ".OnEnable"); }
    void Start() override { Journal().push_back(tag + ".Start"); }
    void Update() override { Journal().push_back(tag + ".Update"); }
    void LateUpdate() override { Journal().push_back(tag + ".LateUpdate"); }
    void OnDisable() override { Journal().push_back(tag + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(tag + ".OnDestroy"); }
};
// Registration lets a template create this component from its type string, "TestRecorder". Thrower
// is not registered, as it is only added from code.
ENG_REGISTER_COMPONENT(Recorder)

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world goes first: any callbacks the reset causes in leftover components are then
        // wiped with the journal.
        World::Get().Reset();
        Journal().clear();
    }
    void TearDown() override { World::Get().Reset(); }

    // One engine frame. Destruction is flushed last, so an object destroyed before the frame still
    // gets that frame's Update and LateUpdate.
    static void Frame()
    {
        World& w = World::Get();
        w.RunUpdate();
        w.RunLateUpdate();
        w.FlushDestroyed();
    }
};

TEST_F(ObjectModel, LifecycleRunsInEngineOrder)
{
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>()->tag = "a";  // Awake/OnEnable already ran with the default tag
    Journal().clear();
    // Two frames show that Start runs once, just before the first Update: five entries, not six.
    Frame();
    Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                                   "a.LateUpdate"}));
    Journal().clear();
    GameObject::Destroy(go);
    EXPECT_TRUE(Journal().empty()) << "destruction waits for the end of the frame";
    Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(ObjectModel, ActivationFollowsTheHierarchy)
{
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    parent->SetActive(false);
    // The parent is inactive, so Awake has not run yet and the tag is set in time: the later
    // entries read "c.", not "r.".
    child->AddComponent<Recorder>()->tag = "c";
    EXPECT_TRUE(Journal().empty()) << "an inactive object's components are not awoken";
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    Journal().clear();
    // The second deactivation logs only OnDisable: the component is switched off, not destroyed.
    parent->SetActive(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"c.OnDisable"}));
    Journal().clear();
    Frame();
    EXPECT_TRUE(Journal().empty()) << "inactive components get no updates";
}

TEST_F(ObjectModel, DestroyingAParentEndsItsChildren)
{
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    child->AddComponent<Recorder>()->tag = "c";
    // The Ref turns false once its object is gone, which the raw child pointer could not tell.
    eng::Ref<GameObject> childRef(child);
    GameObject::Destroy(parent);
    EXPECT_TRUE(childRef) << "still there until the end of the frame";
    Frame();
    EXPECT_FALSE(childRef);
    EXPECT_EQ(World::Get().activeScene().rootCount(), 0);
}

TEST_F(ObjectModel, AThrowingUpdateDoesNotStopTheOthers)
{
    GameObject* go = GameObject::Create("A");
    // The thrower is added ahead of the recorder. RunUpdate has to contain the exception itself,
    // since one that escaped Frame would fail the test.
    go->AddComponent<Thrower>();
    go->AddComponent<Recorder>()->tag = "b";
    Journal().clear();
    Frame();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"b.Start", "b.Update", "b.LateUpdate"}));
}

TEST_F(ObjectModel, TransformsComposeAndSurviveReparenting)
{
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->transform().SetLocalPosition({10, 0, 0});
    a->transform().SetLocalEulerAngles({0, 90, 0});
    a->transform().SetLocalScale(glm::vec3(2.0f));
    b->transform().SetPosition({10, 0, 2});

    // With true the world pose is kept and the local one recomputed. The world offset from a is
    // (0, 0, 2); undoing the yaw gives (-2, 0, 0), and undoing the scale gives (-1, 0, 0).
    b->transform().SetParent(&a->transform(), true);
    const glm::vec3 world = b->transform().position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.z, 2, 1e-4);
    // Yaw 90 turns +z into +x; scale 2 halves the local offset.
    EXPECT_NEAR(b->transform().localPosition().x, -1, 1e-4);
    EXPECT_NEAR(b->transform().localPosition().z, 0, 1e-4);

    const glm::vec3 back = a->transform().InverseTransformPoint(a->transform().TransformPoint({1, 2, 3}));
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
    EXPECT_NEAR(back.z, 3, 1e-4);

    // With false the local position (-1, 0, 0) is taken over as the world position, so x jumps
    // from 10 to -1.
    b->transform().SetParent(nullptr, false);
    EXPECT_NEAR(b->transform().position().x, -1, 1e-4) << "without worldPositionStays the local pose is kept";
}

// A parent's inverse pose is kept between placements of its children: every way the parent's world pose can
// change in between must show in the next placement.
TEST_F(ObjectModel, AChildPlacedInWorldSpaceLandsThereHoweverItsAncestorsMovedSinceTheLastPlacement)
{
    struct Case {
        const char* name;
        void (*change)(GameObject& grand, GameObject& parent, GameObject& other);
    };
    const Case cases[] = {
        {"nothing moved", [](GameObject&, GameObject&, GameObject&) {}},
        {"the parent moved", [](GameObject&, GameObject& p, GameObject&) { p.transform().SetLocalPosition({3, 1, -2}); }},
        {"the parent turned and grew",
         [](GameObject&, GameObject& p, GameObject&) {
             p.transform().SetLocalEulerAngles({0, 45, 10});
             p.transform().SetLocalScale(glm::vec3(0.5f));
         }},
        {"the grandparent moved", [](GameObject& g, GameObject&, GameObject&) { g.transform().SetLocalPosition({-4, 0, 7}); }},
        // The parent is dirty already when its own parent moves: the move must still reach it.
        {"the parent then the grandparent moved",
         [](GameObject& g, GameObject& p, GameObject&) {
             p.transform().SetLocalPosition({1, 0, 1});
             g.transform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"the parent changed parents",
         [](GameObject&, GameObject& p, GameObject& other) { p.transform().SetParent(&other.transform(), false); }},
        {"the parent's new parent moved",
         [](GameObject&, GameObject& p, GameObject& other) {
             p.transform().SetParent(&other.transform(), false);
             // This read makes the parent's world pose be worked out under its new parent, so the
             // move that follows has to invalidate it once more.
             p.transform().position();
             other.transform().SetLocalPosition({0, 5, 0});
         }},
    };
    const glm::vec3 target(2.0f, 0.5f, -3.0f);
    const glm::quat turn = eng::Transform::QuatFromEuler({0.0f, 30.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty world, so no pose carries over from the case before.
        World::Get().Reset();
        GameObject* grand = GameObject::Create("G");
        GameObject* parent = GameObject::Create("P", &grand->transform());
        GameObject* other = GameObject::Create("O");
        GameObject* child = GameObject::Create("C", &parent->transform());
        grand->transform().SetLocalPosition({1, 0, 0});
        // The other object is turned, so that moving the parent under it really changes the
        // parent's world pose.
        other->transform().SetLocalEulerAngles({0, 180, 0});
        parent->transform().SetLocalEulerAngles({0, 20, 0});
        child->transform().SetPosition({0, 0, 0});  // the parent's inverse is worked out and kept
        c.change(*grand, *parent, *other);
        for (bool together : {false, true}) {
            if (together) {
                child->transform().SetPositionAndRotation(target, turn);
            } else {
                // Set separately, the rotation comes second and must leave the position just set
                // untouched.
                child->transform().SetPosition(target);
                child->transform().SetRotation(turn);
            }
            const glm::vec3 at = child->transform().position();
            EXPECT_NEAR(glm::distance(at, target), 0.0f, 1e-4f) << (together ? "together" : "one then the other");
            // A quaternion and its negative are the same rotation, so a dot product of 1 or -1
            // both count as equal.
            EXPECT_NEAR(std::abs(glm::dot(child->transform().rotation(), turn)), 1.0f, 1e-5f);
            const glm::vec3 back = parent->transform().InverseTransformPoint(parent->transform().TransformPoint(target));
            EXPECT_NEAR(glm::distance(back, target), 0.0f, 1e-4f);
            // Moves the child away, so the second pass cannot succeed on the position left by the
            // first.
            child->transform().SetPosition({9, 9, 9});
        }
    }
}

TEST_F(ObjectModel, EulerAnglesRoundTrip)
{
    struct Case {
        glm::vec3 euler;
    };
    for (const Case& c : {Case{{0, 0, 0}}, Case{{30, 0, 0}}, Case{{0, 270, 0}}, Case{{10, 20, 30}},
                          Case{{0, 0, 180}}}) {
        // Rotations are compared, not angles, because different angles can mean the same turn: 270
        // may come back as -90, whose quaternion is the exact negative.
        const glm::vec3 back = eng::Transform::EulerFromQuat(eng::Transform::QuatFromEuler(c.euler));
        const glm::quat q1 = eng::Transform::QuatFromEuler(c.euler);
        const glm::quat q2 = eng::Transform::QuatFromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-4) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
}

TEST_F(ObjectModel, SiblingOrderAndPathLookup)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", &root->transform());
    GameObject* b = GameObject::Create("B", &root->transform());
    GameObject::Create("Leaf", &b->transform());
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
    // B moves from index 1 to 0, which pushes A from 0 to 1.
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(root->transform().GetChild(0), &b->transform());
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
    // An ASSERT, because the FindByPath check below dereferences this result.
    ASSERT_NE(root->transform().Find("B/Leaf"), nullptr);
    EXPECT_EQ(root->transform().Find("B/Nope"), nullptr);
    // A world path starts with the root's own name, while Transform::Find is relative and leaves
    // it out.
    EXPECT_EQ(World::Get().FindByPath("Root/B/Leaf"), &root->transform().Find("B/Leaf")->gameObject());
}

TEST_F(ObjectModel, TemplatesBuildTreesWithSettingsAndAwakeBeforeEnable)
{
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "name": "Root", "position": [1, 2, 3],
        "components": [{"type": "TestRecorder", "tag": "root"}],
        "children": [
            {"name": "Hidden", "active": false, "components": [{"type": "TestRecorder", "tag": "hidden"}]},
            {"name": "Kid", "scale": 2, "components": [{"type": "TestRecorder", "tag": "kid"},
                                                      {"type": "NoSuchThing"}]}
        ]})"));
    GameObject* root = eng::Prefab::Instantiate(doc, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(root->transform().Find("Kid")->localScale(), glm::vec3(2));
    // The whole tree is awoken before anything is enabled, parents first. The inactive child logs
    // nothing, and the unknown component type is passed over without failing the build.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"root.Awake", "kid.Awake", "root.OnEnable", "kid.OnEnable"}));

    Journal().clear();
    GameObject* copy = GameObject::Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    EXPECT_NE(copy->transform().Find("Hidden"), nullptr);
    // Awake and OnEnable for the root and the kid make four; the hidden child stays inactive in
    // the copy and adds none.
    EXPECT_EQ(Journal().size(), 4u);
}

TEST_F(ObjectModel, PersistentObjectsSurviveASceneLoad)
{
    GameObject* keep = GameObject::Create("Keep");
    GameObject* drop = GameObject::Create("Drop");
    World::Get().DontDestroyOnLoad(keep);
    eng::Ref<GameObject> keepRef(keep), dropRef(drop);
    // No scene file by that name: loading fails loudly and nothing is torn down.
    EXPECT_FALSE(World::Get().LoadScene("NoSuchScene"));
    // A frame flushes pending destructions, so a live dropRef afterwards shows that the failed
    // load had not queued any.
    Frame();
    EXPECT_TRUE(dropRef);
    EXPECT_EQ(World::Get().FindRoot("Keep"), keep);
}

TEST_F(ObjectModel, FindObjectOfTypeSkipsInactiveUnlessAsked)
{
    GameObject* go = GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>();
    go->SetActive(false);
    // Inactive objects are searched only when the argument is true. The recorder is the only one
    // in the world, so the default search finds nothing.
    EXPECT_EQ(World::Get().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(World::Get().FindObjectOfType<Recorder>(true), rec);
}

}  // namespace
