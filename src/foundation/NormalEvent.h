// Event names of the lobby and of screen navigation. The typed constants fix the payload types their
// listeners take (see EventsDispatcher.h); the plain strings are names that nothing raises yet.
#pragma once

#include <any>
#include <cstdint>
#include <string_view>

#include "foundation/EventsDispatcher.h"
#include "foundation/ScreenType.h"

struct NormalEvent {
    // Screen type to open and a parameter for it (empty, or a boxed 64-bit player id for the chat).
    static constexpr EventName<UIType, std::any> ShowUI{"ShowUI"};
    // Screen type to close.
    static constexpr EventName<UIType> HideUI{"HideUI"};
    // Another player's detail record.
    static constexpr EventName<std::any> GetOtherUserInfo{"GetOtherUserInfo"};
    // Item id and item count of a lottery result, each a boxed 32-bit integer.
    static constexpr EventName<std::any, std::any> ObtainedLottery{"ObtainedLottery"};
    static constexpr EventName<> RefreshSale{"RefreshSale"};
    static constexpr EventName<> GetUserInfo{"GetUserInfo"};
    // A login finished: the login and getuser replies have filled UserData (raised on every login
    // and re-login, before the nickname panel or the lobby opens).
    static constexpr EventName<> LoginFinished{"LoginFinished"};
    static constexpr EventName<> WorldNotify{"WorldNotify"};
    // Measured battle network delay in ms.
    static constexpr EventName<std::int32_t> PingSet{"PingSet"};

    static constexpr std::string_view Request = "RequestStart";
    static constexpr std::string_view Response = "Response";
    static constexpr std::string_view ConnetOutTime = "ConnetOutTime";
    static constexpr std::string_view GetRankData = "GetRankData";
    static constexpr std::string_view ObtainedGiftUI = "ObtainedGiftUI";
    static constexpr std::string_view EnterRoom = "EnterRoom";
    static constexpr std::string_view LeaveRoom = "LeaveRoom";
};
