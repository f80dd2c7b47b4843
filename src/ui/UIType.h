// Screen types of the screen manager: every screen-opening call and the "ShowUI" / "HideUI" events
// carry one. The values are fixed (0 to 42) and travel as 32-bit integers. The layers below ui see
// the type without its values (foundation/ScreenType.h).
#pragma once

#include <cstdint>

#include "foundation/ScreenType.h"

enum class UIType : std::int32_t {
    tips = 0,
    tipsone = 1,
    tipstwo = 2,
    toast = 3,
    notification = 4,
    busying = 5,
    tipspop = 6,
    loading = 7,
    login = 8,
    touchlayer = 9,
    main = 10,
    setting = 11,
    rank = 12,
    notice = 13,
    userinfo = 14,
    signin = 15,
    wishing = 16,
    email = 17,
    recharge = 18,
    firstsale = 19,
    fastfightui = 20,
    actorinfo = 21,
    fightresult = 22,
    timeresult = 23,
    finalrank = 24,
    danui = 25,
    shop = 26,
    pack = 27,
    social = 28,
    purchase = 29,
    coin = 30,
    diamondbar = 31,
    update = 32,
    minichat = 33,
    chat = 34,
    shortage = 35,
    treasure = 36,
    obtain = 37,
    guide = 38,
    desciption = 39,
    danreward = 40,
    share = 41,
    sharetips = 42,
};

// Number of screen types (values 0 .. UITypeCount - 1).
inline constexpr std::int32_t UITypeCount = 43;

// The constants the layers below ui use are these values.
static_assert(ScreenTypes::tips == UIType::tips && ScreenTypes::tipsone == UIType::tipsone &&
              ScreenTypes::busying == UIType::busying && ScreenTypes::loading == UIType::loading &&
              ScreenTypes::login == UIType::login && ScreenTypes::main == UIType::main &&
              ScreenTypes::notice == UIType::notice && ScreenTypes::share == UIType::share);
