// Constants and small helpers of the robots: the ranges of robot looks, the percent chances of the
// tree's leaves, the robots' shared random source and a comparison by kind.
//
// The random source is one generator for every robot of every battle, made on first use and seeded
// with the whole seconds since the application started. Tests replace it with a draw function of
// their own (SetDrawForTests) to get the draws they need.
//
// Thread: main thread only. Lifetime: static for the run.
#pragma once

#include <cstdint>
#include <functional>

enum class CmpType : std::int32_t { lt = 0, le = 1, eq = 2, ge = 3, gt = 4 };

class AICommon {
public:
    AICommon() = delete;

    // Robot skins and weapons, upper bounds excluded.
    static constexpr std::int32_t RobotSkinMin = 613, RobotSkinMax = 635;
    static constexpr std::int32_t RobotBulletMin = 701, RobotBulletMax = 724;
    // Percent chances.
    static constexpr std::int32_t AttackProb = 50, FollowProb = 50, SkillProb = 50;
    static constexpr std::int32_t DodgeBulletProb = 70, DodgeTrapProb = 70;

    // A uniform integer in [min, max) from the robots' source; min when the range is empty.
    static std::int32_t GetRandom(std::int32_t min, std::int32_t max);
    // lt lv < rv, le lv <= rv, eq lv == rv, ge lv >= rv, gt lv > rv; any other kind answers true.
    static bool GetCmp(CmpType type, std::int32_t lv, std::int32_t rv);

    // Replaces the source by draw(min, max) (its answer is used as it is); an empty function brings
    // the generator back.
    static void SetDrawForTests(std::function<std::int32_t(std::int32_t, std::int32_t)> draw);
};
