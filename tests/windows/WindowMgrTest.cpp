/*
 * Opens and closes small probe windows through WindowMgr and checks the order of their hooks,
 * their place in the scene and their animations. The templates are built as JSON and written
 * before main starts, and the macro registers a component class under the name the template asks
 * for. The probe hooks append to the shared Log, which Take empties, so a comparison covers just
 * the calls since the last Take. Animated steps such as OnOpen after a fade need Run, while
 * windows without an animation finish inside the call.
 */
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISpace.h"
#include "UI/Framework/BaseWindowWrapper.h"
#include "UI/Framework/MaskItemView.h"
#include "UI/Framework/UIRootTwoD.h"
#include "UI/Framework/UIScriptVerbs.h"
#include "UI/Framework/WindowInfo.h"

namespace wintest {
namespace {

// Writes hook calls to the log as "Class.Hook". Self is the concrete window, which supplies the
// name through TYPE_NAME, so one template serves all the probes.
template <class Self>
class Probe : public BaseWindowWrapper<Self> {
protected:
    void Note(const char* hook) { Log().push_back(std::string(Self::TYPE_NAME) + "." + hook); }
    void OnPreOpen() override { Note("OnPreOpen"); }
    void OnOpen() override { Note("OnOpen"); }
    void OnPreClose() override { Note("OnPreClose"); }
    void OnClose() override
    {
        Note("OnClose");
        // Unlike the other hooks, this one passes the call on to BaseWindow, so the base part of
        // closing still takes place.
        BaseWindow::OnClose();
    }
    void InitMsg() override { Note("InitMsg"); }
    void ClearMsg() override { Note("ClearMsg"); }
};

// The registered name must equal the "type" that Window() writes into the template, otherwise the
// template and the class do not meet.
#define PROBE_WINDOW(Name)                      \
    class Name : public Probe<Name> {           \
        ENG_COMPONENT(#Name)                    \
    };                                          \
    ENG_REGISTER_COMPONENT(Name)

// These names match entries in g_assets below. Scriptless has a template but no class, which is
// what makes it broken.
PROBE_WINDOW(GroupA)
PROBE_WINDOW(GroupB)
PROBE_WINDOW(FreeC)
PROBE_WINDOW(FreeD)
PROBE_WINDOW(Popup)
PROBE_WINDOW(Popup2)
PROBE_WINDOW(Catcher)
PROBE_WINDOW(Stray)

nlohmann::json Window(const std::string& name, nlohmann::json info, bool withScript = true)
{
    // info is taken by value, so adding the type here does not touch the caller's object.
    info["type"] = "WindowInfo";
    nlohmann::json comps = nlohmann::json::array(
        {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}, info});
    if (withScript) {
        comps.push_back({{"type", name}});
    }
    nlohmann::json content;
    content["name"] = "Content";
    content["components"] = nlohmann::json::array({{{"type", "RectTransform"}, {"sizeDelta", {300, 200}}},
                                                   {{"type", "Image"}, {"color", "#FFFFFF"}}});
    nlohmann::json doc;
    doc["name"] = name;
    doc["components"] = comps;
    doc["children"] = nlohmann::json::array({content});
    return doc;
}

// The initialiser runs before main and so before the tests; the bool exists only to give the call
// a place at namespace scope.
const bool g_assets = [] {
    // GroupA and GroupB share group 2. The others name no group and count as group 0, as the
    // CloseGroup test shows. Where no animation is given, opening or closing is done within the
    // call.
    PrepareAssets({
        {"GroupA", Window("GroupA", {{"group", 2}, {"openAnimType", "ScaleAndAlpha"}, {"closeAnimType", "Scale"}})},
        {"GroupB", Window("GroupB", {{"group", 2}, {"openAnimType", "None"}, {"closeAnimType", "Alpha"}})},
        {"FreeC", Window("FreeC", {{"openAnimType", "Position"}, {"defaultPos", {0, -800, 0}}, {"openPos", {0, 0, 0}},
                                   {"closeAnimType", "Position"}})},
        {"FreeD", Window("FreeD", {{"openAnimType", "Custom"}})},
        {"Popup", Window("Popup", {{"windowType", "Modal"}, {"mask", true}})},
        {"Popup2", Window("Popup2", {{"windowType", "Modal"}, {"mask", true}})},
        {"Catcher", Window("Catcher", {{"windowType", "Modal"}, {"closeOnEmpty", true}})},
        {"Stray", Window("Stray", {{"windowType", 7}})},
        {"Scriptless", Window("Scriptless", {}, false)},
    });
    return true;
}();

// Returns the log so far and empties it.
std::vector<std::string> Take()
{
    std::vector<std::string> out = Log();
    Log().clear();
    return out;
}

using Lines = std::vector<std::string>;

class WindowMgrTest : public WindowTest {
protected:
    WindowMgr& mgr = WindowMgr::Instance();
};

TEST_F(WindowMgrTest, OpeningRunsHooksInOrderAndASecondOpenDoesNothing)
{
    mgr.OpenWindow<FreeD>();
    EXPECT_EQ(Take(), (Lines{"FreeD.OnPreOpen", "FreeD.InitMsg", "FreeD.OnOpen"}));
    mgr.OpenWindow<FreeC>();
    // Throws away FreeC's entries, so that the next check sees only what the second open of FreeD
    // adds.
    Take();
    // FreeC is opened in between so that bringing FreeD to the front again could show up, both
    // here and in the order of OpenList.
    const int index = FreeD::Instance()->transform().GetSiblingIndex();
    mgr.OpenWindow<FreeD>();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(FreeD::Instance()->transform().GetSiblingIndex(), index);
    EXPECT_EQ(mgr.OpenList(), (Lines{"FreeD", "FreeC"}));
}

TEST_F(WindowMgrTest, WindowsLiveInTheirLayerCanvasNamedAfterTheirClass)
{
    mgr.OpenWindow<Popup>();
    BaseWindow* popup = mgr.GetWindow("Popup");
    ASSERT_NE(popup, nullptr);
    // The object is named after its template, "Win_" and the class name, which is also how paths
    // in FindElement begin.
    EXPECT_EQ(popup->gameObject().name(), "Win_Popup");
    EXPECT_EQ(popup->transform().parent()->gameObject().name(), UIRootTwoD::MODAL_PANEL);
    // A layer outside the four leaves the window at the scene root.
    BaseWindow* stray = mgr.GetWindow("Stray");
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->transform().parent(), nullptr);
}

TEST_F(WindowMgrTest, BrokenWindowsGiveNothingAndAreNotTriedAgain)
{
    // Missing has no template at all and Scriptless has one without a window component. Both give
    // null, and opening or closing them by name must leave the open list empty.
    for (const char* name : {"Missing", "Scriptless"}) {
        EXPECT_EQ(mgr.GetWindow(name), nullptr) << name;
        mgr.OpenWindow(name);
        mgr.CloseWindow(name);
        EXPECT_EQ(mgr.GetWindow(name), nullptr) << name;
        EXPECT_TRUE(mgr.OpenList().empty()) << name;
    }
}

TEST_F(WindowMgrTest, ClosingAWindowNeverOpenedOnlyMakesItHidden)
{
    mgr.CloseWindow<FreeC>();
    EXPECT_TRUE(Take().empty());
    // The window can be fetched and is inactive, yet no hook has run, because closing hooks belong
    // to a window that was open.
    BaseWindow* window = mgr.GetWindow("FreeC");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->gameObject().activeSelf());
}

TEST_F(WindowMgrTest, OpeningAWindowOfAGroupClosesTheOthersOfThatGroupOnly)
{
    mgr.OpenWindow<FreeC>();
    mgr.OpenWindow<FreeD>();
    mgr.OpenWindow<GroupB>();
    Take();
    mgr.OpenWindow<GroupA>();
    // GroupB fades out with its own animation before it is hidden; the free windows stay.
    EXPECT_EQ(Take(), (Lines{"GroupB.ClearMsg", "GroupB.OnPreClose", "GroupA.OnPreOpen", "GroupA.InitMsg"}));
    EXPECT_TRUE(GroupB::Instance()->gameObject().activeSelf());
    // Long enough for the fade to end, after which GroupB is hidden. It had already begun to close
    // when GroupA was opened.
    Run(0.4);
    EXPECT_FALSE(GroupB::Instance()->gameObject().activeSelf());
    EXPECT_EQ(mgr.OpenList(), (Lines{"FreeC", "FreeD", "GroupA"}));
}

TEST_F(WindowMgrTest, CloseGroupClosesEveryOpenWindowOfThatGroup)
{
    mgr.OpenWindow<FreeC>();
    mgr.OpenWindow<FreeD>();
    mgr.OpenWindow<GroupA>();
    // Group 0 is the free group: opening one of its windows leaves the others open, but closing
    // the group by number does close them.
    mgr.CloseGroupWindow(0);
    EXPECT_EQ(mgr.OpenList(), (Lines{"GroupA"}));
}

TEST_F(WindowMgrTest, ScaleAndAlphaGrowsAndFadesTogetherThenOpens)
{
    mgr.OpenWindow<GroupA>();
    BaseWindow& a = *GroupA::Instance();
    EXPECT_FLOAT_EQ(a.transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(a.CanvasGroup()->alpha, 0.0f);
    // A point inside the animation: the lower bounds show that scale and alpha have both started,
    // the upper ones that neither has finished. OnOpen must not have run by now.
    Run(0.15);
    EXPECT_GT(a.transform().localScale().x, 0.2f);
    EXPECT_LT(a.transform().localScale().x, 1.0f);
    EXPECT_GT(a.CanvasGroup()->alpha, 0.2f);
    EXPECT_LT(a.CanvasGroup()->alpha, 1.0f);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "GroupA.OnOpen"), 0);
    // 0.35 s in all, by which time both have reached exactly 1 and OnOpen has run once.
    Run(0.2);
    EXPECT_FLOAT_EQ(a.transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(a.CanvasGroup()->alpha, 1.0f);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "GroupA.OnOpen"), 1);
}

TEST_F(WindowMgrTest, WindowAnimationsRunOnRealTime)
{
    // With a scale of 0 game time stands still although frames go on, so FreeC can reach its
    // openPos only if its animation uses unscaled time.
    eng::Time::SetTimeScale(0.0f);
    mgr.OpenWindow<FreeC>();
    Run(0.4);
    eng::Time::SetTimeScale(1.0f);
    EXPECT_EQ(FreeC::Instance()->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "FreeC.OnOpen"), 1);
}

TEST_F(WindowMgrTest, InterruptedAnimationsNeverFinishTheirStep)
{
    // Closing during the opening: OnOpen never runs.
    mgr.OpenWindow<FreeC>();
    // Short enough to leave the opening slide from y = -800 unfinished when the close comes.
    Run(0.1);
    mgr.CloseWindow<FreeC>();
    Run(0.5);
    Lines log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "FreeC.OnOpen"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "FreeC.OnClose"), 1);
    EXPECT_FALSE(FreeC::Instance()->gameObject().activeSelf());

    // Opening during the closing: OnClose never runs and the window ends open where it belongs.
    mgr.OpenWindow<FreeC>();
    Run(0.5);
    mgr.CloseWindow<FreeC>();
    Run(0.1);
    mgr.OpenWindow<FreeC>();
    Run(0.5);
    log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "FreeC.OnClose"), 0);
    // One OnOpen from the complete opening and one from the reopening. The interrupted close adds
    // nothing, and its slide must not go on pulling the window away from openPos.
    EXPECT_EQ(std::count(log.begin(), log.end(), "FreeC.OnOpen"), 2);
    EXPECT_TRUE(FreeC::Instance()->gameObject().activeSelf());
    EXPECT_EQ(FreeC::Instance()->transform().localPosition(), glm::vec3(0.0f));
}

TEST_F(WindowMgrTest, BackdropLiesRightBehindItsWindowAndIsReused)
{
    // Catcher is opened first so that the layer already holds another window, and the backdrop
    // must be placed relative to Popup and not simply at the front of the list.
    mgr.OpenWindow<Catcher>();
    mgr.OpenWindow<Popup>();
    eng::Transform& popup = Popup::Instance()->transform();
    eng::GameObject* first = Popup::Instance()->Mask()->ItemGO.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().parent(), popup.parent());
    // A lower sibling index is drawn earlier, so one less than the window's puts the backdrop
    // directly beneath it, above the windows further back.
    EXPECT_EQ(first->transform().GetSiblingIndex() + 1, popup.GetSiblingIndex());
    mgr.CloseWindow<Popup>();
    EXPECT_FALSE(first->activeSelf());

    // The next masked window takes the same backdrop, wherever it lay before.
    mgr.OpenWindow<Popup2>();
    eng::Transform& popup2 = Popup2::Instance()->transform();
    ASSERT_NE(Popup2::Instance()->Mask(), nullptr);
    EXPECT_EQ(Popup2::Instance()->Mask()->ItemGO.Get(), first);
    // The backdrop lay behind Popup before, so it has to move up to sit directly behind Popup2.
    // Moving it within the same parent shifts the other indices, which is why both are read afresh
    // here.
    EXPECT_EQ(first->transform().GetSiblingIndex() + 1, popup2.GetSiblingIndex());
    EXPECT_TRUE(first->activeSelf());
    // Still one after two masked windows, so the second one did not make a backdrop of its own.
    EXPECT_EQ(mgr.MaskPoolSize(), 1u);
}

TEST_F(WindowMgrTest, ClickOutsideTheContentClosesTheWindow)
{
    eng::GameObject* events = eng::GameObject::Create("Events");
    // Taps are delivered through the current event system, so it has to exist before the first
    // one.
    events->AddComponent<eng::EventSystem>();
    mgr.OpenWindow<Catcher>();
    Run(0.1);
    BaseWindow& window = *Catcher::Instance();
    ASSERT_NE(window.EmptyClose(), nullptr);
    // As the first child it lies behind Content, which therefore takes the taps that land on it.
    EXPECT_EQ(window.EmptyClose()->transform().GetSiblingIndex(), 0);

    auto tap = [&](glm::vec2 screen) {
        eng::EventSystem::current()->PointerDown(0, screen);
        eng::EventSystem::current()->PointerUp(0, screen);
    };
    // Content covers x 225 to 525 and y 567 to 767 on the 750 x 1334 screen, so this point hits it
    // and (40, 40) does not.
    tap({375.0f, 667.0f});  // the content in the middle
    EXPECT_TRUE(mgr.IsOpen("Catcher"));
    tap({40.0f, 40.0f});  // the catcher behind it
    EXPECT_FALSE(mgr.IsOpen("Catcher"));
}

TEST_F(WindowMgrTest, InstanceNeverOpensAndClearForgetsEverything)
{
    // Instance() loads the window if needed but leaves it closed, so it does not enter the open
    // list.
    ASSERT_NE(FreeC::Instance(), nullptr);
    EXPECT_FALSE(FreeC::Instance()->HasOpen());
    EXPECT_TRUE(mgr.OpenList().empty());
    mgr.OpenWindow<Popup>();
    // Popup has a backdrop, so this checks that the pool is emptied along with the open list.
    mgr.Clear();
    EXPECT_TRUE(mgr.OpenList().empty());
    EXPECT_EQ(mgr.MaskPoolSize(), 0u);
}

TEST_F(WindowMgrTest, TapUiFindsTheElementByPathAndHitsItsCentre)
{
    mgr.OpenWindow<Popup>();
    eng::RectTransform* content = UIScriptVerbs::FindElement("Win_Popup/Content");
    ASSERT_NE(content, nullptr);
    // A path may start at the window or at the layer canvas above it, and both lead to the same
    // element.
    EXPECT_EQ(UIScriptVerbs::FindElement("ModalPanel/Win_Popup/Content"), content);
    EXPECT_EQ(UIScriptVerbs::FindElement("Win_Popup/Nothing"), nullptr);
    const auto centre = UIScriptVerbs::ScreenCentre(*content);
    ASSERT_TRUE(centre.has_value());
    // Content is centred, so its centre is half of the 750 x 1334 screen set by the fixture.
    EXPECT_NEAR(centre->x, 375.0f, 0.5f);
    EXPECT_NEAR(centre->y, 667.0f, 0.5f);
    mgr.CloseWindow<Popup>();
    EXPECT_EQ(UIScriptVerbs::FindElement("Win_Popup/Content"), nullptr);  // hidden windows cannot be tapped
}

}  // namespace
}  // namespace wintest
