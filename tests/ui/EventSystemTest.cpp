/*
 * Checks which object gets a pointer event, and in what order events arrive, by pressing, moving
 * and releasing on small canvases. Test components write each event they receive into one shared
 * log, and the tests compare that log with the expected lines. Since the log outlives a test, it
 * is cleared in the set-up and again before each case that reuses it. Most tests call the event
 * system's pointer methods directly, which act at once and need no frame; the last one sends
 * simulated mouse and touch input through whole frames instead.
 */
#include <functional>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/IRaycastFilter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"

namespace uitest {
namespace {

using eng::EventSystem;
using eng::PointerEventData;
using eng::RectTransform;

// One list for all receivers, so the order of events between different objects can be checked too.
// As a static it lives as long as the process, and keeps its lines until someone clears it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Writes every pointer event it gets as "<object> <event>".
class Recorder : public eng::Component,
                 public eng::IPointerDownHandler,
                 public eng::IPointerUpHandler,
                 public eng::IPointerClickHandler,
                 public eng::IBeginDragHandler,
                 public eng::IDragHandler,
                 public eng::IEndDragHandler {
public:
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }

private:
    // Starts the line with the name, so a test tells its objects apart by the names it gave them.
    void Note(const char* what) { Log().push_back(name() + " " + what); }
};

// Only takes presses and clicks, like a button.
class PressOnly : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler,
                  public eng::IPointerClickHandler {
public:
    void OnPointerDown(PointerEventData&) override { Log().push_back(name() + " down"); }
    void OnPointerUp(PointerEventData&) override { Log().push_back(name() + " up"); }
    void OnPointerClick(PointerEventData&) override { Log().push_back(name() + " click"); }
};

// Turns every point down, so a raycast has to pass over its object and go on to what lies beneath.
class Refuse : public eng::Component, public eng::IRaycastFilter {
public:
    bool IsRaycastLocationValid(glm::vec2) const override { return false; }
};

// Hits nothing on its canvas, whatever lies under the pointer.
class BlindRaycaster : public eng::GraphicRaycaster {
public:
    bool Raycast(eng::Canvas&, glm::vec2, eng::RaycastResult&) override { return false; }
};

// Canvas units to screen pixels on the 750 x 1334 pretend screen at scale 1.
glm::vec2 Screen(float x, float y) { return {375.0f + x, 667.0f + y}; }

// Gives each test an empty log and an event system, but no canvas; each test makes its own.
class EventSystemTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        Log().clear();
        m_events = eng::GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    // Adds both halves a target needs: the image is what the raycast hits, and the recorder is
    // what takes the events.
    static RectTransform& Target(eng::Transform& parent, const std::string& name, glm::vec2 size, glm::vec2 at)
    {
        RectTransform& rt = MakeElement(parent, name, size, at);
        rt.gameObject().AddComponent<eng::Image>();
        rt.gameObject().AddComponent<Recorder>();
        return rt;
    }

    // Presses and releases at the same point with no move between, so it cannot turn into a drag.
    // The tests that call the event system directly use the pointer id -1 throughout.
    void Tap(glm::vec2 screen)
    {
        m_events->PointerDown(-1, screen);
        m_events->PointerUp(-1, screen);
    }

    // Belongs to the world, so it has to be fetched again after the world is reset.
    EventSystem* m_events = nullptr;
};

// Each case starts from the same two overlapping squares, changes one thing about them, and taps.
// Most tap at x = 25, inside the overlap, where B would win if nothing were changed.
TEST_F(EventSystemTest, OnlyTheTopmostTargetUnderThePointerGetsTheTap)
{
    struct Case {
        const char* name;
        std::function<void(RectTransform& a, RectTransform& b, eng::Canvas& canvas)> arrange;
        glm::vec2 at;
        std::vector<std::string> expected;
    };
    // A (100 x 100 at the centre) lies under B (100 x 100, 50 to the right); they overlap from x 0 to 50.
    const std::vector<Case> cases = {
        {"overlap goes to the later sibling", [](auto&, auto&, auto&) {}, {25, 0}, {"B down", "B up", "B click"}},
        {"only A there", [](auto&, auto&, auto&) {}, {-25, 0}, {"A down", "A up", "A click"}},
        {"nothing there", [](auto&, auto&, auto&) {}, {300, 300}, {}},
        {"B is no raycast target",
         [](auto&, RectTransform& b, auto&) { b.gameObject().GetComponent<eng::Graphic>()->SetRaycastTarget(false); },
         {25, 0},
         {"A down", "A up", "A click"}},
        {"B is inactive", [](auto&, RectTransform& b, auto&) { b.gameObject().SetActive(false); }, {25, 0},
         {"A down", "A up", "A click"}},
        {"B's group lets raycasts through",
         [](auto&, RectTransform& b, auto&) { b.gameObject().AddComponent<eng::AlphaGroup>()->blocksRaycasts = false; },
         {25, 0},
         {"A down", "A up", "A click"}},
        {"B's filter refuses", [](auto&, RectTransform& b, auto&) { b.gameObject().AddComponent<Refuse>(); }, {25, 0},
         {"A down", "A up", "A click"}},
        {"A is on a canvas sorted above",
         [](RectTransform& a, auto&, eng::Canvas&) {
             eng::Canvas& top = MakeCanvas("Top", std::nullopt, 5);
             // The false keeps the local position rather than the one on screen; A sits at the
             // origin of both canvases, so it stays at the centre.
             a.transform().SetParent(&top.transform(), false);
         },
         {25, 0},
         {"A down", "A up", "A click"}},
        {"A is on a nested canvas that sorts itself above",
         [](RectTransform& a, auto&, eng::Canvas&) {
             // The canvas goes on A itself, which stays under the same parent. Sorting for itself
             // is what lifts A above its later sibling.
             a.gameObject().AddComponent<eng::Canvas>()->SetOverrideSorting(true);
             a.gameObject().GetComponent<eng::Canvas>()->SetSortingOrder(1);
         },
         {25, 0},
         {"A down", "A up", "A click"}},
        {"the canvas's raycaster is replaced",
         [](auto&, auto&, eng::Canvas& canvas) { canvas.gameObject().AddComponent<BlindRaycaster>(); }, {25, 0}, {}},
        {"B is clipped away by a mask",
         [](auto&, RectTransform& b, eng::Canvas& canvas) {
             // The mask spans x 50 to 90. B keeps its place on screen when it moves under it, so
             // it still reaches from 0 to 100, but at x = 25 it is clipped and the tap falls
             // through to A.
             RectTransform& mask = MakeElement(canvas.transform(), "Mask", {40, 100}, {70, 0});
             mask.gameObject().AddComponent<eng::RectMask>();
             b.transform().SetParent(&mask.transform(), true);
         },
         {25, 0},
         {"A down", "A up", "A click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the objects of the case before, the event system included, so a new one has to
        // be made before anything is tapped.
        eng::World::Get().Reset();
        m_events = eng::GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        eng::Canvas& canvas = MakeCanvas();
        RectTransform& a = Target(canvas.transform(), "A", {100, 100}, {0, 0});
        RectTransform& b = Target(canvas.transform(), "B", {100, 100}, {50, 0});
        c.arrange(a, b, canvas);
        // Cleared after arranging, so the log holds nothing but what the tap causes.
        Log().clear();
        Tap(Screen(c.at.x, c.at.y));
        EXPECT_EQ(Log(), c.expected);
        // The query must agree with the tap: a point counts as over the UI exactly when the case
        // expects someone to get events there.
        EXPECT_EQ(EventSystem::IsPointOverUI(Screen(c.at.x, c.at.y)), !c.expected.empty());
    }
}

// The caption covers the middle of the button and is the one hit. As it has no handlers, the
// events climb to its parent, which logs them under its own name.
TEST_F(EventSystemTest, EventsGoToTheNearestObjectAboveThatTakesThem)
{
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& button = MakeElement(canvas.transform(), "Button", {200, 80});
    button.gameObject().AddComponent<eng::Image>();
    button.gameObject().AddComponent<PressOnly>();
    RectTransform& caption = MakeElement(button.transform(), "Caption", {180, 60});
    caption.gameObject().AddComponent<eng::Image>();  // the hit element, without handlers
    Tap(Screen(0, 0));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Button down", "Button up", "Button click"}));
}

// The drag starts at a distance of 10 pixels exactly; 9.5 is still a click. The move that crosses
// the threshold brings both the begin and a first drag. Once dragging, the release sends up and
// then end, and no click.
TEST_F(EventSystemTest, MovingPastTheThresholdTurnsAPressIntoADrag)
{
    struct Case {
        float distance;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0.0f, {"Panel down", "Panel up", "Panel click"}},
        {9.5f, {"Panel down", "Panel up", "Panel click"}},
        {10.0f, {"Panel down", "Panel begin", "Panel drag", "Panel up", "Panel end"}},
        {60.0f, {"Panel down", "Panel begin", "Panel drag", "Panel drag", "Panel up", "Panel end"}},
    };
    eng::Canvas& canvas = MakeCanvas();
    Target(canvas.transform(), "Panel", {300, 300}, {0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Log().clear();
        const glm::vec2 start = Screen(0, 0);
        m_events->PointerDown(-1, start);
        m_events->PointerMove(-1, start + glm::vec2(c.distance, 0.0f));
        // Applies to the 60 pixel case alone: a second move adds another drag, but no second
        // begin.
        if (c.distance > 30.0f) {
            m_events->PointerMove(-1, start + glm::vec2(c.distance, 5.0f));
        }
        // Releases where the last move ended, so the release adds no distance of its own.
        m_events->PointerUp(-1, start + glm::vec2(c.distance, c.distance > 30.0f ? 5.0f : 0.0f));
        EXPECT_EQ(Log(), c.expected);
    }
}

// The press and the drag have different takers here. The day handles presses but no drags, so
// after 40 pixels the drag goes to the panel above it. The day is let go first, which is why its
// up comes before the panel's begin instead of at the release, and no click follows.
TEST_F(EventSystemTest, DraggingAButtonInsideAPanelMovesThePanelAndCancelsTheClick)
{
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& panel = Target(canvas.transform(), "Panel", {400, 400}, {0, 0});
    RectTransform& day = MakeElement(panel.transform(), "Day", {60, 60});
    day.gameObject().AddComponent<eng::Image>();
    day.gameObject().AddComponent<PressOnly>();
    m_events->PointerDown(-1, Screen(0, 0));
    m_events->PointerMove(-1, Screen(40, 0));
    m_events->PointerUp(-1, Screen(40, 0));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Day down", "Day up", "Panel begin", "Panel drag", "Panel end"}));
}

// The pressed object still gets its up, 400 pixels away from it, so it can leave its pressed look.
// The click needs the release to be over it as well.
TEST_F(EventSystemTest, ReleasingAwayFromThePressedObjectIsNoClick)
{
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& a = MakeElement(canvas.transform(), "A", {100, 100}, {-200, 0});
    a.gameObject().AddComponent<eng::Image>();
    a.gameObject().AddComponent<PressOnly>();
    m_events->PointerDown(-1, Screen(-200, 0));
    m_events->PointerUp(-1, Screen(200, 0));
    EXPECT_EQ(Log(), (std::vector<std::string>{"A down", "A up"}));
}

TEST_F(EventSystemTest, EventTriggerListenersComeAndGoByEntry)
{
    using Type = eng::EventTrigger::EventTriggerType;
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& panel = Target(canvas.transform(), "Panel", {400, 400}, {0, 0});
    RectTransform& item = MakeElement(panel.transform(), "Item", {100, 100});
    item.gameObject().AddComponent<eng::Image>();
    auto* trigger = item.gameObject().AddComponent<eng::EventTrigger>();
    std::vector<std::string> heard;
    // The returned number identifies this listener, and is needed with the event type to remove it
    // again.
    const int first = trigger->AddListener(Type::PointerClick, [&](PointerEventData&) { heard.push_back("first"); });
    trigger->AddListener(Type::PointerClick, [&](PointerEventData&) { heard.push_back("second"); });
    EXPECT_EQ(trigger->triggers().size(), 1u);  // both went into the one click entry

    Tap(Screen(0, 0));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    heard.clear();
    // Removes one listener from the entry and leaves the other in place.
    trigger->RemoveListener(Type::PointerClick, first);
    Tap(Screen(0, 0));
    EXPECT_EQ(heard, (std::vector<std::string>{"second"}));

    // A trigger without drag entries lets the drag through to the panel.
    Log().clear();
    m_events->PointerDown(-1, Screen(0, 0));
    m_events->PointerMove(-1, Screen(50, 0));
    m_events->PointerUp(-1, Screen(50, 0));
    // The panel hears neither down nor up: the press stays with the item's trigger, although that
    // has nothing but a click entry.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Panel begin", "Panel drag", "Panel end"}));
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhileInteractableAndShowTheirState)
{
    eng::Canvas& canvas = MakeCanvas();
    RectTransform& rt = MakeElement(canvas.transform(), "Button", {200, 80});
    auto* image = rt.gameObject().AddComponent<eng::Image>();
    auto* button = rt.gameObject().AddComponent<eng::Button>();
    button->pressedScale = 0.9f;
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // Pressed without a release, so the pressed look can be checked while it lasts. State, tint
    // and scale change at once, without a frame.
    m_events->PointerDown(-1, Screen(0, 0));
    EXPECT_EQ(button->state(), eng::Button::State::Pressed);
    EXPECT_EQ(image->tint(), button->pressedColor);
    EXPECT_FLOAT_EQ(rt.transform().localScale().x, 0.9f);
    m_events->PointerUp(-1, Screen(0, 0));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->tint(), button->normalColor);
    EXPECT_FLOAT_EQ(rt.transform().localScale().x, 1.0f);

    button->SetInteractable(false);
    Tap(Screen(0, 0));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->tint(), button->disabledColor);

    // A group above that is not interactable disables it too.
    button->SetInteractable(true);
    canvas.gameObject().AddComponent<eng::AlphaGroup>()->interactable = false;
    // The click is already refused here, before the button has had an update in which to notice
    // the group.
    Tap(Screen(0, 0));
    EXPECT_EQ(clicks, 1);
    // Called by hand because this test runs no frames; the button takes on its disabled state
    // here.
    button->LateUpdate();
    EXPECT_EQ(button->state(), eng::Button::State::Disabled);

    // A button made before its graphic finds it once it is there.
    RectTransform& late = MakeElement(MakeCanvas("Other").transform(), "Late", {100, 100}, {200, 200});
    // The button comes before the image on purpose. It stands on a canvas of its own, outside the
    // group that was just made not interactable, and at (200, 200) it is clear of the first
    // button, which reaches to x = 100 and y = 40.
    auto* lateButton = late.gameObject().AddComponent<eng::Button>();
    auto* lateImage = late.gameObject().AddComponent<eng::Image>();
    m_events->PointerDown(-1, Screen(200, 200));
    EXPECT_EQ(lateImage->tint(), lateButton->pressedColor);
    m_events->PointerUp(-1, Screen(200, 200));
}

// Adds nothing to its base; it gives the test that goes through the input its own suite name.
class EventSystemInputTest : public EventSystemTest {};

TEST_F(EventSystemInputTest, MouseAndTouchesFromInputReachTheUI)
{
    StartRenderer(750, 1334);
    eng::Canvas& canvas = MakeCanvas();
    Target(canvas.transform(), "Panel", {200, 200}, {0, 0});
    // One frame without drawing. The input's new frame begins before the events are pumped, and
    // the world updates last, so the event system sees this frame's input.
    auto frame = [] {
        eng::Input::BeginFrame();
        eng::FrameEvents events;
        eng::Platform::PumpEvents(events);
        eng::World::Get().RunUpdate();
    };
    frame();
    // Press and release each get a frame of their own, so the event system meets them one after
    // the other.
    eng::Input::SimulateMouseButton(Screen(0, 0), true);
    frame();
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    eng::Input::SimulateMouseButton(Screen(0, 0), false);
    frame();
    // The finger lands inside the panel, which reaches 100 from the centre, and comes after the
    // mouse button is up, so the two gestures do not overlap.
    eng::Input::SimulateTouch(3, Screen(10, 10), eng::TouchPhase::Began);
    frame();
    eng::Input::SimulateTouch(3, Screen(10, 10), eng::TouchPhase::Ended);
    frame();
    // One down, up and click for each gesture: the touch must not be counted a second time as a
    // mouse press.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Panel down", "Panel up", "Panel click", "Panel down", "Panel up",
                                               "Panel click"}));
    // Well outside the panel, with no button held: moving the mouse is enough to change the
    // answer.
    eng::Input::SimulateMouseMove(Screen(300, 300));
    frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

}  // namespace
}  // namespace uitest
