/*
 * Checks the slots through which code reaches the screens, battle, network and sound settings.
 * With nothing installed, Get still returns an object: a fallback whose operations do nothing or
 * give neutral answers. Install swaps a raw pointer and hands back the previous one, so whoever
 * installs can restore it, and the tests use this to start from an empty slot.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "foundation/BattleService.h"
#include "foundation/NetService.h"
#include "foundation/ScreenService.h"
#include "foundation/SoundSettings.h"
#include "services/RecordingBattle.h"
#include "services/RecordingScreens.h"

namespace {

// Takes whatever is installed out for one test and puts it back afterwards.
template <class Interface>
class Uninstalled {
public:
    Uninstalled() : m_Previous(ServiceSlot<Interface>::Install(nullptr)) {}
    // Runs also when an ASSERT ends the test early, so later tests find the previous service
    // again.
    ~Uninstalled() { ServiceSlot<Interface>::Install(m_Previous); }

private:
    Interface* m_Previous;
};

}  // namespace

TEST(ServiceSlotTest, FallbacksAnswerNeutrallyAndLogAnOperationOnce) {
    Uninstalled<IScreenService> screens;
    Uninstalled<IBattleService> battle;
    Uninstalled<INetService> net;
    Uninstalled<ISoundSettings> sound;
    engine::LogCapture log;

    ScreenService::Get().RemoveAllUI();
    ScreenService::Get().RemoveAllUI();
    EXPECT_EQ(static_cast<int>(ScreenService::Get().CurrentUI()), 0);  // tips
    bool ran = false;
    ScreenService::Get().LoadingLoginUI([&] { ran = true; });
    EXPECT_FALSE(ran);
    // Four calls above but two lines: the repeated RemoveAllUI adds none.
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 2u);
    EXPECT_TRUE(log.Contains("screens: nothing installed, RemoveAllUI does nothing"));

    EXPECT_FALSE(BattleService::Get().GameStart());
    // The fallback loop is a real object, so a caller can drive it without a null check.
    std::unique_ptr<IBattleLoop> loop = BattleService::Get().CreateMainLoop();
    ASSERT_NE(loop, nullptr);
    loop->Update();
    loop->Destroy();

    EXPECT_EQ(NetService::Get().SubscribeOnMessageUpdate([](const PumpItem&) {}), 0u);
    NetService::Get().UnsubscribeOnMessageUpdate(0);
    EXPECT_TRUE(SoundSettings::Get().MusicOn());
    EXPECT_TRUE(SoundSettings::Get().SoundOn());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST(ServiceSlotTest, InstallingReturnsWhatItReplacesAndScopesRestoreIt) {
    Uninstalled<IBattleService> none;
    RecordingBattle outer;
    RecordingBattle inner;
    EXPECT_EQ(BattleService::Install(&outer), nullptr);
    EXPECT_TRUE(BattleService::Installed());
    {
        ScopedService<IBattleService> scoped(inner);
        BattleService::Get().LeaveRoom();
    }
    // The inner scope has ended, which puts outer back and does not empty the slot.
    EXPECT_EQ(&BattleService::Get(), &outer);
    EXPECT_EQ(BattleService::Install(nullptr), &outer);
    EXPECT_FALSE(BattleService::Installed());
    EXPECT_EQ(inner.Calls, (std::vector<std::string>{"LeaveRoom"}));
    EXPECT_TRUE(outer.Calls.empty());
}
