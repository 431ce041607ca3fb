/*
 * Pins down how the message bus behaves: who is called, in what order, and what happens when
 * listeners change the list, send again or throw during a dispatch. Most tests use a bus of their
 * own and probes that write their names into a shared list, so that the order of calls can be
 * compared as a whole. Others cover callback equality, on which unregistering rests, and the
 * strict typing of payloads. The last one goes through the Send facade and the game's shared bus.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Frame/BaseSend.h"
#include "Frame/Send.h"

namespace {

// A fresh bus per test; the game's own bus is a process-wide singleton.
class TestBus : public BaseSend<int, TestBus> {};

using Calls = std::vector<std::string>;

// Records its calls and then does whatever the test gives it to do.
struct Probe {
    // Keeps a pointer to the log, so the list must outlive the probe. The tests see to it by
    // declaring the list first.
    Probe(std::string probeName, Calls& log) : name(std::move(probeName)), calls(&log) {}

    void Handle(const SendArgs& objs)
    {
        // Recorded before the action runs, so the call shows up even when the action throws, and
        // nested calls come after it in the list.
        calls->push_back(name);
        // A probe without an action only records. Calling an empty std::function would throw.
        if (action) {
            action(objs);
        }
    }
    // A second method on the same receiver, to show that unregistering goes by method as well as
    // by object.
    void Other(const SendArgs&) { calls->push_back(name + ".Other"); }

    // Builds a new callback each time, equal to the earlier ones by receiver and method. It holds
    // the probe's address, so a probe must stay where it is while registered.
    BroadcastCallBack Callback() { return BroadcastCallBack(this, &Probe::Handle); }

    std::string name;
    Calls* calls;
    std::function<void(const SendArgs&)> action;
};

constexpr int A = 1;
constexpr int B = 2;

}  // namespace

TEST(Bus, ListenersRunOnceEachInRegistrationOrder)
{
    TestBus bus;
    Calls calls;
    Probe a("a", calls), b("b", calls), c("c", calls);
    bus.BaseRegisterMsg(A, a.Callback());
    bus.BaseRegisterMsg(A, b.Callback());
    bus.BaseRegisterMsg(A, BroadcastCallBack(&a, &Probe::Handle));  // twice: still once
    bus.BaseRegisterMsg(A, c.Callback());
    // The registration under another key must not add a second call when A is sent.
    bus.BaseRegisterMsg(B, a.Callback());

    bus.BaseSendMsg(A, NoArgs());
    EXPECT_EQ(calls, (Calls{"a", "b", "c"}));

    calls.clear();
    bus.BaseSendMsg(3, NoArgs());  // nobody listens
    EXPECT_TRUE(calls.empty());
}

TEST(Bus, UnregisterWithAFreshlyBuiltCallbackRemovesTheRegisteredOne)
{
    TestBus bus;
    Calls calls;
    Probe a("a", calls), b("b", calls);
    bus.BaseRegisterMsg(A, a.Callback());
    bus.BaseRegisterMsg(A, BroadcastCallBack(&a, &Probe::Other));
    bus.BaseRegisterMsg(A, b.Callback());

    // Probe a is registered with two methods. Only Handle goes, so a.Other is still called, and in
    // its old place before b.
    bus.BaseUnregisterMsg(A, BroadcastCallBack(&a, &Probe::Handle));
    bus.BaseUnregisterMsg(B, b.Callback());  // another key: nothing to remove
    bus.BaseUnregisterMsg(7, b.Callback());  // never registered key
    bus.BaseSendMsg(A, NoArgs());
    EXPECT_EQ(calls, (Calls{"a.Other", "b"}));

    bus.BaseUnregisterMsg(A, BroadcastCallBack(&a, &Probe::Other));
    bus.BaseUnregisterMsg(A, b.Callback());
    // Both remaining listeners are gone by now. The key must take a new listener just like one
    // that was never used.
    bus.BaseRegisterMsg(A, a.Callback());  // the emptied list still works
    calls.clear();
    bus.BaseSendMsg(A, NoArgs());
    EXPECT_EQ(calls, (Calls{"a"}));
}

namespace {
struct Base {
    virtual ~Base() = default;
    virtual void OnVirtual(const SendArgs&) {}
    void OnPlain(const SendArgs&) {}
    void OnConst(const SendArgs&) const {}
};
// The virtual destructor and the field give this part a size, which pushes Base away from the
// start of Derived.
struct Second {
    virtual ~Second() = default;
    int pad = 0;
};
// Second base first, so the Base part sits at an offset inside the object.
struct Derived : Second, Base {
    void OnVirtual(const SendArgs&) override {}
    void OnOwn(const SendArgs&) {}
};
}  // namespace

TEST(Bus, CallbacksAreEqualExactlyWhenReceiverAndMethodMatch)
{
    Derived d1, d2;
    // Points at the Base part, whose address differs from that of d1. A comparison of unconverted
    // addresses would call the two receivers different.
    Base* asBase = &d1;
    struct Case {
        const char* name;
        BroadcastCallBack x;
        BroadcastCallBack y;
        bool equal;
    };
    // Each unequal pair differs in one thing only, receiver or method, so neither can be left out
    // of the comparison.
    const std::vector<Case> cases{
        {"same receiver and method", {&d1, &Derived::OnOwn}, {&d1, &Derived::OnOwn}, true},
        {"virtual method", {&d1, &Base::OnVirtual}, {&d1, &Base::OnVirtual}, true},
        {"through a base pointer", {&d1, &Base::OnPlain}, {asBase, &Base::OnPlain}, true},
        {"const method", {&d1, &Base::OnConst}, {asBase, &Base::OnConst}, true},
        {"other receiver", {&d1, &Derived::OnOwn}, {&d2, &Derived::OnOwn}, false},
        {"other method", {&d1, &Base::OnPlain}, {&d1, &Base::OnConst}, false},
        {"other virtual", {&d1, &Base::OnVirtual}, {&d1, &Base::OnPlain}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x == c.y, c.equal) << c.name;
    }
}

TEST(Bus, ListenerThatUnregistersItselfFinishesThisSendAndMissesTheNext)
{
    TestBus bus;
    Calls calls;
    Probe a("a", calls), b("b", calls);
    // The entry is gone after the first statement, yet the second still runs and uses the captured
    // list, so the running callback has to survive its own removal.
    a.action = [&](const SendArgs&) {
        bus.BaseUnregisterMsg(A, a.Callback());
        calls.push_back("a done");
    };
    bus.BaseRegisterMsg(A, a.Callback());
    bus.BaseRegisterMsg(A, b.Callback());

    bus.BaseSendMsg(A, NoArgs());
    EXPECT_EQ(calls, (Calls{"a", "a done", "b"}));
    calls.clear();
    bus.BaseSendMsg(A, NoArgs());
    EXPECT_EQ(calls, (Calls{"b"}));
}

TEST(Bus, DispatchCallsTheListenersRegisteredWhenTheSendBegan)
{
    TestBus bus;
    Calls calls;
    Probe a("a", calls), b("b", calls), late("late", calls);
    // a removes b and adds late: b is still called now, late only from the next send.
    a.action = [&](const SendArgs&) {
        bus.BaseUnregisterMsg(A, b.Callback());
        bus.BaseRegisterMsg(A, late.Callback());
    };
    bus.BaseRegisterMsg(A, a.Callback());
    bus.BaseRegisterMsg(A, b.Callback());

    bus.BaseSendMsg(A, NoArgs());
    // The list is fixed when the send begins, so b is called although a has just removed it, and
    // late has to wait.
    EXPECT_EQ(calls, (Calls{"a", "b"}));
    calls.clear();
    bus.BaseSendMsg(A, NoArgs());
    EXPECT_EQ(calls, (Calls{"a", "late"}));
}

TEST(Bus, NestedSendsRunInsideTheOuterDispatch)
{
    TestBus bus;
    Calls calls;
    Probe outer("outer", calls), inner("inner", calls), last("last", calls), other("other", calls);
    int depth = 0;
    // outer sends B, then A once more from inside the dispatch of A.
    outer.action = [&](const SendArgs&) {
        // Only the first call sends. Without the counter, sending A from a listener of A would
        // recurse without end.
        if (depth++ == 0) {
            bus.BaseSendMsg(B, NoArgs());
            bus.BaseSendMsg(A, NoArgs());
        }
    };
    // inner re-registers the listeners of A in another order while the outer sends are running.
    inner.action = [&](const SendArgs&) {
        // Removing and adding again moves outer behind last, so the order for sends of A that
        // begin later is last, outer.
        bus.BaseUnregisterMsg(A, outer.Callback());
        bus.BaseRegisterMsg(A, outer.Callback());
    };
    bus.BaseRegisterMsg(A, outer.Callback());
    bus.BaseRegisterMsg(A, last.Callback());
    bus.BaseRegisterMsg(B, inner.Callback());
    bus.BaseRegisterMsg(B, other.Callback());

    bus.BaseSendMsg(A, NoArgs());
    // Traced: outer sends B, which calls inner and other. The nested A already uses the new order,
    // last then outer, and that outer sends nothing because depth is 1. Then the first dispatch
    // goes on in its old order with last.
    EXPECT_EQ(calls, (Calls{"outer", "inner", "other", "last", "outer", "last"}));
}

TEST(Bus, ThrowingListenerReachesTheSenderAndSkipsTheRest)
{
    TestBus bus;
    Calls calls;
    Probe a("a", calls), misreads("misreads", calls), c("c", calls), nested("nested", calls);
    // Reading element 0 as a float fails for the int 7 because of its type, and for the empty
    // payload below because there is no such element.
    misreads.action = [](const SendArgs& objs) { ArgAt(objs, 0).AsFloat(); };
    bus.BaseRegisterMsg(A, a.Callback());
    bus.BaseRegisterMsg(A, misreads.Callback());
    bus.BaseRegisterMsg(A, c.Callback());

    EXPECT_THROW(bus.BaseSendMsg(A, SendArgs{7}), PayloadError);
    // The list ends with the thrower: c was registered after it and is not reached.
    EXPECT_EQ(calls, (Calls{"a", "misreads"}));

    // Thrown from a nested send, it unwinds the outer dispatch too.
    nested.action = [&](const SendArgs&) { bus.BaseSendMsg(A, SendArgs{}); };
    bus.BaseRegisterMsg(B, nested.Callback());
    calls.clear();
    EXPECT_THROW(bus.BaseSendMsg(B, NoArgs()), PayloadError);
    EXPECT_EQ(calls, (Calls{"nested", "a", "misreads"}));

    // And the bus is whole afterwards.
    bus.BaseUnregisterMsg(A, misreads.Callback());
    calls.clear();
    // The nested send works again after two dispatches were cut short, so an exception leaves no
    // half-finished state behind.
    bus.BaseSendMsg(B, NoArgs());
    EXPECT_EQ(calls, (Calls{"nested", "a", "c"}));
}

namespace {
// Green and Square both have the value 1, so only the type can tell a right read from a wrong one.
// Info and OtherInfo are alike in the same way.
enum class Color { Red = 0, Green = 1 };
enum class Shape { Round = 0, Square = 1 };
struct Info {
    int level = 0;
};
struct OtherInfo {
    int level = 0;
};
}  // namespace

TEST(Bus, PayloadElementsReadBackAsSent)
{
    Info info{16};
    // The literals fix the stored types: 0.5f is a float and 0.25 a double, and each must be read
    // back as just that.
    const SendArgs objs{true, 7, 0.5f, 0.25, "normal", Color::Green, glm::ivec2(3, 4), glm::vec3(1, 2, 3), &info};
    EXPECT_TRUE(ArgAt(objs, 0).AsBool());
    EXPECT_EQ(ArgAt(objs, 1).AsInt(), 7);
    EXPECT_EQ(ArgAt(objs, 2).AsFloat(), 0.5f);
    EXPECT_EQ(ArgAt(objs, 3).AsDouble(), 0.25);
    EXPECT_EQ(ArgAt(objs, 4).AsString(), "normal");
    EXPECT_EQ(ArgAt(objs, 5).AsEnum<Color>(), Color::Green);
    EXPECT_EQ(ArgAt(objs, 6).AsVector2Int(), glm::ivec2(3, 4));
    EXPECT_EQ(ArgAt(objs, 7).AsVector3(), glm::vec3(1, 2, 3));
    Info& back = ArgAt(objs, 8).AsObject<Info>();
    // The payload carries the address, so the receiver gets the sender's own object and changes to
    // it are seen on both sides.
    EXPECT_EQ(&back, &info);
    // Adding const on the way out is allowed. Taking it away is refused, as the next test shows.
    EXPECT_EQ(&ArgAt(objs, 8).AsObject<const Info>(), &info);
}

TEST(Bus, PayloadMisreadIsAFailure)
{
    Info info;
    const Info constInfo;
    // Has the right type but points nowhere, so the failure comes from the null and not from a
    // type mismatch.
    Info* none = nullptr;
    struct Case {
        const char* name;
        SendArgs objs;
        std::function<void(const SendArgs&)> read;
    };
    // No conversion is made, not even a harmless one such as float to double: each read must name
    // the stored type exactly.
    const std::vector<Case> cases{
        {"absent element", {}, [](const SendArgs& o) { ArgAt(o, 0); }},
        {"past the end", {1, 2}, [](const SendArgs& o) { ArgAt(o, 2); }},
        {"int as float", {1}, [](const SendArgs& o) { ArgAt(o, 0).AsFloat(); }},
        {"float as double", {1.0f}, [](const SendArgs& o) { ArgAt(o, 0).AsDouble(); }},
        {"double as float", {1.0}, [](const SendArgs& o) { ArgAt(o, 0).AsFloat(); }},
        {"int as bool", {1}, [](const SendArgs& o) { ArgAt(o, 0).AsBool(); }},
        {"string as int", {"1"}, [](const SendArgs& o) { ArgAt(o, 0).AsInt(); }},
        {"enum as int", {Color::Green}, [](const SendArgs& o) { ArgAt(o, 0).AsInt(); }},
        {"enum as another enum", {Color::Green}, [](const SendArgs& o) { ArgAt(o, 0).AsEnum<Shape>(); }},
        {"int as enum", {1}, [](const SendArgs& o) { ArgAt(o, 0).AsEnum<Color>(); }},
        {"object as another type", {&info}, [](const SendArgs& o) { ArgAt(o, 0).AsObject<OtherInfo>(); }},
        {"const object as mutable", {&constInfo}, [](const SendArgs& o) { ArgAt(o, 0).AsObject<Info>(); }},
        {"null object", {none}, [](const SendArgs& o) { ArgAt(o, 0).AsObject<Info>(); }},
        {"Vector2Int as Vector3", {glm::ivec2(1, 2)}, [](const SendArgs& o) { ArgAt(o, 0).AsVector3(); }},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.read(c.objs), PayloadError) << c.name;
    }
}

TEST(Bus, SendFacadeDeliversGameMessages)
{
    Calls calls;
    Probe gameStart("gameStart", calls), saveData("saveData", calls);
    Info info{20};
    int seenLevel = 0;
    gameStart.action = [&](const SendArgs& objs) { seenLevel = ArgAt(objs, 0).AsObject<Info>().level; };
    saveData.action = [&](const SendArgs& objs) { EXPECT_TRUE(objs.empty()); };
    // This is the shared bus of the process, so the probes, which are locals, have to be
    // unregistered before the test ends.
    Send::RegisterMsg(SendType::GameStart, gameStart.Callback());
    Send::RegisterMsg(SendType::SaveData, saveData.Callback());

    Send::SendMsg(SendType::GameStart, {&info});
    Send::SendMsg(SendType::SaveData);
    EXPECT_EQ(calls, (Calls{"gameStart", "saveData"}));
    EXPECT_EQ(seenLevel, 20);

    Send::UnregisterMsg(SendType::GameStart, gameStart.Callback());
    Send::UnregisterMsg(SendType::SaveData, saveData.Callback());
    Send::SendMsg(SendType::GameStart, {&info});
    // Still the two calls from before: the last send reached nobody.
    EXPECT_EQ(calls.size(), 2u);
}
