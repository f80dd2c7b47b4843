// The game server host by distribution channel: two build settings.
#include <gtest/gtest.h>

#include "net/NetWorkManager.h"
#include "settings/BuildSettings.h"

TEST(ServerHostTest, TheTencentChannelHasItsOwnHostSettingAndEveryOtherChannelTheOther) {
    struct Case {
        const char* channel;
        const char* host;
    };
    const Case cases[] = {
        {"QB_TENCENT", settings::kServerHostTencent},
        {"QB_360", settings::kServerHost},
        {"", settings::kServerHost},
        {"qb_tencent", settings::kServerHost},  // channel names are exact
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetWorkManager::HostForChannel(c.channel), c.host) << c.channel;
}
