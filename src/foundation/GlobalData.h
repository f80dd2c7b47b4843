// Shared data outside the player model: the server clock, the connect counters, the pause flag, the
// battle's chat cache, the notice queue, the shared string builder, the constant tables (rank tiers,
// fragment pictures, name colours, ability names) and the battle constants.
//
// Thread: main thread only, except IsPause, which the socket thread reads (atomic). Lifetime: the
// whole run; the queues are created on their first read.
#pragma once

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// An 8-bit RGBA colour.
struct NameColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const NameColor&) const = default;
};

class GlobalData {
public:
    GlobalData() = delete;

    // ms since 1970-01-01 on the server's clock, as last measured.
    static inline std::int64_t ServerTime = 0;
    // Writes ServerTime and notes the monotonic time of the measurement.
    static void SetServerTime(std::int64_t ms);
    // The server's clock now (ms since 1970): ServerTime plus the monotonic time elapsed since it
    // was measured (engine::Clock). A value written to ServerTime directly counts as measured at
    // the first read that sees it. 0 while ServerTime is 0.
    static std::int64_t ServerNow();
    // Lobby connects since the last reset by the lobby time-out handler.
    static inline std::int32_t TcpConnectTimes = 0;
    static inline std::int32_t KcpConnectTimes = 0;
    // Set while the application is paused; read by the battle heartbeat on the socket thread.
    static inline std::atomic<bool> IsPause{false};
    // Shared builder for paths and texts: clear it before each use.
    static inline std::string StrBuff;
    static inline std::deque<std::string> DebugList;
    static inline bool OutLog = false;
    static inline bool OutLogScreen = false;
    static inline bool ShowDebug = true;

    // Chat notices cached during a battle (FIFO), created empty on first read.
    static std::deque<std::any>& ChatCache();
    // Notices for the lobby notification bar (FIFO), created empty on first read.
    static std::deque<std::string>& NotifyQueue();

    // Rank-tier names and badge image names by tier index 0 to 11.
    static constexpr std::array<std::string_view, 12> DanTextArray{
        "青铜", "白银", "黄金", "白金", "钻石", "金钻", "精英", "史诗", "传说", "大师", "王者", "超神"};
    static constexpr std::array<std::string_view, 12> DanImageArray{
        "1_qingtong", "2_baiyin", "3_huangjin",  "4_baijin", "5_zuanshi",  "6_jinzuan",
        "7_jingying", "8_shishi", "9_chuanshuo", "10_dashi", "11_wangzhe", "chaoshen-673"};
    // Fragment pictures under "Textures/ui/debris/".
    static constexpr std::array<std::string_view, 18> FragmentImgArray{
        "lanqiu.png",   "zuqiu.png",       "baozouxiaoji.png", "tantiaoqingwa.png", "zhifiji.png",
        "tiepiren.png", "xiaohuang.png",   "qingwazai.png",    "xiongben.png",      "daidaixiong.png",
        "jichemao.png", "shaizi.png",      "majiang.png",      "mofapai.png",       "nanguotou.png",
        "chetai.png",   "shayudaodan.png", "bodongquan.png"};
    // Name colours by an actor's name-colour number: white, blue, magenta, red.
    static constexpr std::array<NameColor, 4> NameColorArray{
        NameColor{255, 255, 255, 255}, NameColor{0, 0, 255, 255}, NameColor{255, 0, 255, 255},
        NameColor{255, 0, 0, 255}};
    // Ability names by ability index 0 to 5.
    static constexpr std::array<std::string_view, 6> g_AbilityName{"血量", "速度", "威力",
                                                                   "范围", "距离", "防御"};

    // Checked lookups: an index outside the table is logged as an error and gives an empty text (a
    // white colour) instead of reading past the table.
    static std::string_view DanText(std::int64_t tier);
    static std::string_view DanImage(std::int64_t tier);
    static std::string_view FragmentImg(std::int64_t index);
    static NameColor NameColorOf(std::int64_t index);
    static std::string_view AbilityName(std::int64_t index);

    // Battle constants.
    static constexpr std::int32_t CoordinateFactor = 100;  // world units to wire units
    static constexpr float MapUnitFactor = 1.6f;
    static constexpr std::int32_t MaxLevel = 20;
    static constexpr std::int32_t MaxPoint = 10;
    static constexpr float AttackColdTime = 1500.0f;  // ms
    static constexpr std::int32_t MaxNumAICreate = 8;
    static constexpr std::int32_t AISendActionDelta = 200;  // ms
    static constexpr std::int32_t Item_Res = 3;
    static constexpr std::int32_t Item_Recorver = 4;
    static constexpr std::int32_t Bullet_Bomb = 701;
    static constexpr std::int32_t Bullet_Bubble = 702;
    static constexpr std::int32_t Bullet_BasketBall = 703;
    static constexpr std::int32_t Bullet_FootBall = 704;
    static constexpr std::int32_t Bullet_Grenade = 705;
    static constexpr std::int32_t Bullet_Chick = 706;
    static constexpr std::int32_t Bullet_Frog = 707;
    static constexpr std::int32_t Bullet_NinjaStar = 708;
    static constexpr std::int32_t Bullet_Duck = 709;
    static constexpr std::int32_t Bullet_UFO = 710;
    static constexpr std::int32_t Bullet_PaperPlane = 711;
    static constexpr std::int32_t Ability_Hp = 1;
    static constexpr std::int32_t Ability_Speed = 2;
    static constexpr std::int32_t Ability_Power = 3;
    static constexpr std::int32_t Ability_Range = 4;
    static constexpr std::int32_t Ability_Dis = 5;
    static constexpr std::int32_t Ability_Def = 6;
    static constexpr std::string_view Effect_LevelUp = "level_up";
};
