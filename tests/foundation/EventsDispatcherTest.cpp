/*
 * Exercises the process-wide event bus through its static calls: listeners are added, removed,
 * raised and counted, both by plain string and by typed names such as FightEvent::LevelUp. A
 * listener's identity is a target plus a token or a method, never its callable, so a removal may
 * pass a null or different callable. The callables write into locals of the test, which are
 * compared after each raise. Those locals die with the test while the bus lives on, so a test that
 * uses a shared name such as LevelUp has to remove its listeners before it ends.
 */
#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/NormalEvent.h"

namespace {

// The bus is process-wide and never cleared: every test uses names of its own.
std::string Name(const char* suffix) {
    // For example, Name("add") in AddDuringRaiseWaitsForNextRaise gives
    // "test.AddDuringRaiseWaitsForNextRaise.add". It reads the running test's info, so it can be
    // called only from inside a test.
    return std::string("test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
           suffix;
}

// A listener that records its tag; identity is (log, token).
EventListener<> Recorder(std::vector<std::string>& log, std::uint64_t token, std::string tag) {
    // The log is captured by reference and its address is also the target, so it must outlive each
    // raise of the event. The tag is copied and plays no part in the identity.
    return EventListener<>(&log, token, [&log, tag] { log.push_back(tag); });
}

struct Screen {
    std::vector<std::int64_t> seen;
    void OnLevelUp(std::int64_t uid) { seen.push_back(uid); }
};

// Gives HudScreen a first base with data of its own, so that its Screen part does not start at the
// address of the whole object.
struct Panel {
    virtual ~Panel() = default;
    int number = 0;
};
struct HudScreen : Panel, Screen {};

// Compile-time checks of the typed names: a payload or listener of the wrong type does not compile.
template <class T>
concept CanRaiseLevelUp = requires(T value) {
    // A requires-expression only checks that the call would compile; no event is raised and no
    // listener is added.
    EventsDispatcher::TriggerEvent(FightEvent::LevelUp, value);
};
template <class L>
concept CanListenLevelUp = requires(L listener) {
    EventsDispatcher::AddEventListener(FightEvent::LevelUp, listener);
};
static_assert(CanRaiseLevelUp<std::int64_t>);
static_assert(!CanRaiseLevelUp<std::string>);
static_assert(CanListenLevelUp<EventListener<std::int64_t>>);
// The listener's parameter has to match exactly: Int32 is refused although it converts to Int64. A
// raise is more lenient, and a plain int such as 42 is accepted for LevelUp.
static_assert(!CanListenLevelUp<EventListener<std::int32_t>>);
static_assert(!CanListenLevelUp<EventListener<>>);

}  // namespace

// Changes made during a raise take effect from the next raise.
TEST(EventsDispatcherTest, RemovalDuringRaiseTakesEffectNextRaise) {
    struct Case {
        const char* what;
        std::uint64_t removedToken;  // the listener that "a" removes while it is called
        std::vector<std::string> secondRaise;
    };
    // Token 0 is "a" itself, so the second raise finds "b" and "c". Token 2 is "c", which has not
    // been called yet when "a" removes it, so the second raise finds "a" and "b".
    const std::vector<Case> cases = {
        {"self", 0, {"b", "c"}},
        {"one ahead", 2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Name(c.what);
        std::vector<std::string> log;
        EventsDispatcher::AddEventListener(
            name, EventListener<>(&log, 0, [&log, name, token = c.removedToken] {
                log.push_back("a");
                // The null callable is enough, since only (log, token) is compared. In the second
                // case "a" runs again on the second raise and removes a listener that is already
                // gone, which does nothing.
                EventsDispatcher::RemoveEventListener(name, EventListener<>(&log, token, nullptr));
            }));
        EventsDispatcher::AddEventListener(name, Recorder(log, 1, "b"));
        EventsDispatcher::AddEventListener(name, Recorder(log, 2, "c"));
        EventsDispatcher::TriggerEvent(name);
        // The first raise is the same in both cases: even "c", removed before its turn, is still
        // called.
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
        log.clear();
        EventsDispatcher::TriggerEvent(name);
        EXPECT_EQ(log, c.secondRaise);
    }
}

TEST(EventsDispatcherTest, AddDuringRaiseWaitsForNextRaise) {
    const std::string name = Name("add");
    std::vector<std::string> log;
    EventsDispatcher::AddEventListener(name, EventListener<>(&log, 0, [&] {
                                           log.push_back("a");
                                           // Each call of "a" adds one more "late". The second
                                           // raise adds a second one as well, but it would be
                                           // heard only from a third raise, so the log holds a
                                           // single "late".
                                           EventsDispatcher::AddEventListener(name, Recorder(log, 1, "late"));
                                       }));
    EventsDispatcher::TriggerEvent(name);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    EventsDispatcher::TriggerEvent(name);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
}

// The same listener twice is called twice; one remove takes the last occurrence.
TEST(EventsDispatcherTest, DuplicatesAndRemovalOfTheLastOccurrence) {
    const std::string name = Name("dup");
    std::vector<std::string> log;
    // Same identity (log, 1) but different behaviour, to see which occurrence goes.
    EventsDispatcher::AddEventListener(name, Recorder(log, 1, "first"));
    EventsDispatcher::AddEventListener(name, Recorder(log, 2, "other"));
    EventsDispatcher::AddEventListener(name, Recorder(log, 1, "last"));
    EventsDispatcher::TriggerEvent(name);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "other", "last"}));

    // The tag "any" is ignored and the identity (log, 1) matches both "first" and "last". The
    // search takes the later one, leaving "first" and "other" in their order.
    EventsDispatcher::RemoveEventListener(name, Recorder(log, 1, "any"));
    log.clear();
    EventsDispatcher::TriggerEvent(name);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "other"}));

    EventsDispatcher::RemoveEventListener(name, Recorder(log, 9, "absent"));  // not there: nothing
    EXPECT_EQ(EventsDispatcher::ListenerCount(name), 2u);
}

TEST(EventsDispatcherTest, MethodIdentityIsTargetPlusMethod) {
    Screen one, two;
    EventsDispatcher::AddEventListener(FightEvent::LevelUp, EventListener(&one, &Screen::OnLevelUp));
    EventsDispatcher::AddEventListener(FightEvent::LevelUp, EventListener(&two, &Screen::OnLevelUp));
    // A newly built listener equals the stored one because target and method agree. Both screens
    // share the method, so only the target keeps the second one in the list.
    EventsDispatcher::RemoveEventListener(FightEvent::LevelUp, EventListener(&one, &Screen::OnLevelUp));
    EventsDispatcher::TriggerEvent(FightEvent::LevelUp, 42);
    EXPECT_TRUE(one.seen.empty());
    EXPECT_EQ(two.seen, (std::vector<std::int64_t>{42}));
    EventsDispatcher::RemoveEventListener(FightEvent::LevelUp, EventListener(&two, &Screen::OnLevelUp));
    // Counting by the string shows that the typed name and the plain name "LevelUp" share one
    // list. A count of zero also relies on the other LevelUp tests removing their listeners.
    EXPECT_EQ(EventsDispatcher::ListenerCount("LevelUp"), 0u);

    // A base-class method: added through the derived object, removed through the base pointer.
    HudScreen hud;
    EventsDispatcher::AddEventListener(FightEvent::LevelUp, EventListener(&hud, &Screen::OnLevelUp));
    EventsDispatcher::TriggerEvent(FightEvent::LevelUp, 7);
    // The conversion moves the pointer to the Screen part, so asBase and &hud hold different
    // addresses. The removal finds the listener only if adding through &hud also recorded the
    // target as a Screen.
    Screen* asBase = &hud;
    EventsDispatcher::RemoveEventListener(FightEvent::LevelUp, EventListener(asBase, &Screen::OnLevelUp));
    EXPECT_EQ(hud.seen, (std::vector<std::int64_t>{7}));
    EXPECT_EQ(EventsDispatcher::ListenerCount("LevelUp"), 0u);
}

TEST(EventsDispatcherTest, SignatureIsFixedUntilTheLastRemove) {
    const std::string name = Name("sig");
    // A null target is allowed here; the tokens 1 and 2 tell the two listeners apart.
    const EventListener<std::int64_t> wide(nullptr, 1, [](std::int64_t) {});
    const EventListener<std::int32_t> narrow(nullptr, 2, [](std::int32_t) {});
    EventsDispatcher::AddEventListener(name, wide);
    try {
        // The first listener fixed the signature as Action<Int64>, so this add throws and leaves
        // the list as it was, as the count of 1 below confirms.
        EventsDispatcher::AddEventListener(name, narrow);
        FAIL() << "admission should fail";
    } catch (const EventsDispatcherError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Try to add not correct event " + name +
                      ". Current type is Action<Int64>, adding type is Action<Int32>.");
    }
    // The signature is checked on removal too: this throws, where an absent listener of the right
    // signature would be ignored.
    EXPECT_THROW(EventsDispatcher::RemoveEventListener(name, narrow), EventsDispatcherError);
    EXPECT_EQ(EventsDispatcher::ListenerCount(name), 1u);

    EventsDispatcher::RemoveEventListener(name, wide);
    EXPECT_EQ(EventsDispatcher::ListenerCount(name), 0u);  // the entry stays, empty
    // An empty entry no longer holds a signature, so the Int32 listener refused above is now
    // accepted.
    EXPECT_NO_THROW(EventsDispatcher::AddEventListener(name, narrow));
    EXPECT_EQ(EventsDispatcher::ListenerCount(name), 1u);
}

TEST(EventsDispatcherTest, SignatureTextsOfTheVocabulary) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    // These texts end up in the mismatch error: std::any reads as object, integers carry their
    // width, and an empty argument list has no brackets.
    const std::vector<Case> cases = {
        {"Action", events_detail::SignatureName<>()},
        {"Action<UIType>", events_detail::SignatureName<UIType>()},
        {"Action<UIType, object>", events_detail::SignatureName<UIType, std::any>()},
        {"Action<object, object>", events_detail::SignatureName<std::any, std::any>()},
        {"Action<Int64, Int32>", events_detail::SignatureName<std::int64_t, std::int32_t>()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

// Forms with arguments skip listeners of another signature silently.
TEST(EventsDispatcherTest, PayloadOfAnotherWidthCallsNobody) {
    Screen screen;
    EventsDispatcher::AddEventListener(FightEvent::LevelUp, EventListener(&screen, &Screen::OnLevelUp));
    engine::LogCapture capture;
    // Only this raise matches Action<Int64>. The next three differ in width, in number of
    // arguments, or name an event without listeners, and none of them throws or logs a line.
    EventsDispatcher::TriggerEvent("LevelUp", std::int64_t{7});
    EventsDispatcher::TriggerEvent("LevelUp", std::int32_t{8});
    EventsDispatcher::TriggerEvent("LevelUp", std::int64_t{9}, std::int32_t{1});
    EventsDispatcher::TriggerEvent(Name("absent"), std::int64_t{1});
    EXPECT_EQ(screen.seen, (std::vector<std::int64_t>{7}));
    EXPECT_TRUE(capture.Lines().empty());
    EventsDispatcher::RemoveEventListener(FightEvent::LevelUp, EventListener(&screen, &Screen::OnLevelUp));
}

TEST(EventsDispatcherTest, NoArgumentRaiseFailsOnListenerWithArguments) {
    int called = 0;
    // The plain name lets a listener with an argument onto an event whose typed name is raised
    // without one, which sets up the mismatch.
    EventsDispatcher::AddEventListener(
        "RefreshExp", EventListener<std::int64_t>(&called, 1, [&](std::int64_t) { ++called; }));
    try {
        // A raise without arguments is strict: it throws to the caller, where the forms with
        // arguments would skip the listener.
        EventsDispatcher::TriggerEvent(FightEvent::RefreshExp);
        FAIL() << "the raise should fail";
    } catch (const EventsDispatcherError& error) {
        EXPECT_EQ(std::string(error.what()), "the event call back is null : event name=RefreshExp");
    }
    EXPECT_EQ(called, 0);
    EventsDispatcher::RemoveEventListener("RefreshExp", EventListener<std::int64_t>(&called, 1, nullptr));
    EXPECT_NO_THROW(EventsDispatcher::TriggerEvent(FightEvent::RefreshExp));  // empty list: nothing
}

TEST(EventsDispatcherTest, FailingListenerIsLoggedAndTheNextRuns) {
    const std::string name = Name("fail");
    std::vector<std::string> log;
    // The exception stops at the bus: it is logged with the text of what() at the end, and the
    // raise goes on to the second listener and returns normally.
    EventsDispatcher::AddEventListener(
        name, EventListener<std::any>(&log, 1, [](const std::any&) { throw std::runtime_error("boom"); }));
    EventsDispatcher::AddEventListener(name, EventListener<std::any>(&log, 2, [&](const std::any& value) {
                                           log.push_back(std::any_cast<std::string>(value));
                                       }));
    engine::LogCapture capture;
    EventsDispatcher::TriggerEvent(name, std::any(std::string("payload")));
    EXPECT_EQ(log, (std::vector<std::string>{"payload"}));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "the event call back invoke is error : event name=" + name + " boom"));
    // One failure gives exactly one error line, and the listener that succeeds adds none.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
}

TEST(EventsDispatcherTest, TwoArgumentFormsDeliverBothValues) {
    std::vector<std::pair<std::int64_t, std::int32_t>> seen;
    const EventListener<std::int64_t, std::int32_t> listener(
        &seen, 1, [&](std::int64_t uid, std::int32_t delta) { seen.emplace_back(uid, delta); });
    EventsDispatcher::AddEventListener(FightEvent::WindBlood, listener);
    // The typed name fixes the parameter types, so the plain ints 5 and -30 are converted to Int64
    // and Int32. The string forms below convert nothing, so their arguments must have the right
    // widths already.
    EventsDispatcher::TriggerEvent(FightEvent::WindBlood, 5, -30);
    EventsDispatcher::TriggerEvent("WindBlood", std::int64_t{6}, std::int32_t{-1});
    EventsDispatcher::TriggerEvent("WindBlood", std::int64_t{6}, std::int64_t{-1});  // skipped
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, std::int32_t>>{{5, -30}, {6, -1}}));
    EventsDispatcher::RemoveEventListener(FightEvent::WindBlood, listener);
}

// A plain-name raise with a plain integer type reaches the listeners of the fixed-width type of the
// same width and signedness.
TEST(EventsDispatcherTest, PlainIntegerPayloadsReachTheListenersOfTheirFixedWidthType) {
    std::vector<std::int64_t> wide;
    std::vector<std::int32_t> narrow;
    std::vector<std::pair<std::int64_t, std::int32_t>> pairs;
    const std::string wideName = Name("wide"), narrowName = Name("narrow"), pairName = Name("pair");
    EventListener<std::int64_t> onWide(&wide, 1, [&](std::int64_t v) { wide.push_back(v); });
    EventListener<std::int32_t> onNarrow(&narrow, 1, [&](std::int32_t v) { narrow.push_back(v); });
    EventListener<std::int64_t, std::int32_t> onPair(
        &pairs, 1, [&](std::int64_t a, std::int32_t b) { pairs.emplace_back(a, b); });
    EventsDispatcher::AddEventListener(wideName, onWide);
    EventsDispatcher::AddEventListener(narrowName, onNarrow);
    EventsDispatcher::AddEventListener(pairName, onPair);

    // std::int64_t is an alias of one built-in type, so 1LL and 2L cannot both be that type, yet
    // both must arrive. The expected values rely on long being 64 bits wide.
    EventsDispatcher::TriggerEvent(wideName, 1LL);
    EventsDispatcher::TriggerEvent(wideName, 2L);
    EventsDispatcher::TriggerEvent(wideName, 3);  // an int is 32 bits wide: not for these listeners
    EventsDispatcher::TriggerEvent(narrowName, 4);
    EventsDispatcher::TriggerEvent(narrowName, 5LL);  // 64 bits wide: not for these
    // Each argument is matched by its own width: 6LL and 8L count as Int64, 7 and 9 as Int32.
    EventsDispatcher::TriggerEvent(pairName, 6LL, 7);
    EventsDispatcher::TriggerEvent(pairName, 8L, 9);

    EXPECT_EQ(wide, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(narrow, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(pairs, (std::vector<std::pair<std::int64_t, std::int32_t>>{{6, 7}, {8, 9}}));
    // The callables refer to the local vectors, so they are taken off the bus before the vectors
    // go.
    EventsDispatcher::RemoveEventListener(wideName, onWide);
    EventsDispatcher::RemoveEventListener(narrowName, onNarrow);
    EventsDispatcher::RemoveEventListener(pairName, onPair);
}
