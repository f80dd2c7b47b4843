// The error codes the game server sends in a message's `errno` (0 is success). The code travels as
// a 64-bit integer; these are its known values.
#pragma once

#include <cstdint>

// Names numeric results so that code can compare a received errno with a constant instead of a
// bare number. The values are agreed with the server, so changing one here breaks the match with
// what arrives. Compare in 64 bits: an int32_t constant widens without loss, while narrowing the
// code first could turn 4294967296 into 0 and make it look like SUCCESS. The numbering has gaps,
// so a code may have no constant.
struct ErrorCode {
    static constexpr std::int32_t SUCCESS = 0;
    static constexpr std::int32_t SERVER_BUSY = 1;
    static constexpr std::int32_t ILLEGAL_CLIENT_PARAM = 2;
    static constexpr std::int32_t PACK_MESSAGE_FAIL = 3;
    static constexpr std::int32_t ILLEGAL_OPERATE = 4;
    static constexpr std::int32_t EXPIRED_MSG = 5;
    static constexpr std::int32_t COOLING_OPERATE = 6;
    static constexpr std::int32_t SERVER_ERROR = 7;
    static constexpr std::int32_t UDP_NOT_CONNECT = 8;
    static constexpr std::int32_t KCP_NOT_CONNECT = 9;
    static constexpr std::int32_t LEVEL_NOT_ENOUGH = 20;
    static constexpr std::int32_t MAX_LEVEL = 21;
    static constexpr std::int32_t ITEM_NOT_ENOUGH = 30;
    static constexpr std::int32_t ITEM_NOT_EXISTS = 31;
    static constexpr std::int32_t ITEM_HAS_EXISTS = 32;
    static constexpr std::int32_t GIFT_HAVE_RECV = 44;
    static constexpr std::int32_t NOT_MEET_REQUIREMENTS = 45;
    static constexpr std::int32_t NOT_IN_BATTLE = 51;
    static constexpr std::int32_t IN_BATTLE = 52;
    static constexpr std::int32_t NO_FREE_CHANCE = 100;
    static constexpr std::int32_t TODAY_HAVE_SIGNED = 110;
    static constexpr std::int32_t WHOLE_MONTH_SIGNED = 111;
    static constexpr std::int32_t NOT_IN_EVENT = 112;
    static constexpr std::int32_t TASK_NOT_EXISTS = 113;
    static constexpr std::int32_t NO_ORDER = 120;
    static constexpr std::int32_t SIGNATURE_FAILED = 121;
    static constexpr std::int32_t PHONE_NUM_HAS_BINDED = 122;
    static constexpr std::int32_t PHONE_NUM_NOT_BINDED = 123;
    static constexpr std::int32_t SEND_SMS_FAILED = 124;
    static constexpr std::int32_t WRONG_VERCODE = 125;
    // The last value for which ErrorCodeManager::DealErrorCode offers re-login, as its test is
    // code <= 1000.
    static constexpr std::int32_t INVALID_CONFIG_DATA = 1000;
    // From 1001 up DealErrorCode shows its other dialog, without a re-login callback.
    static constexpr std::int32_t USER_NOT_EXISTS = 1001;
    static constexpr std::int32_t PICKUP_FAILED = 1002;
    static constexpr std::int32_t BE_DEAD = 1003;
    static constexpr std::int32_t NOT_DEAD = 1004;
};
