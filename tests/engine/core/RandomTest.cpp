/*
 * Checks the engine's static random generator through its public calls: seeding, integer ranges,
 * float values and a replaceable number source. The generator is global state, so the fixture's
 * destructor installs a null source after each test. One test puts a scripted source in place to
 * pin exact results, while the others draw from a seeded sequence.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

// Replays fixed values, then repeats the last one.
class FixedSource : public engine::IRandomSource {
public:
    explicit FixedSource(std::vector<std::uint32_t> values) : m_Values(std::move(values)) {}
    // The list must hold at least one value, because size() - 1 is the highest index this may
    // read.
    std::uint32_t NextU32() override { return m_Values[std::min(m_Next++, m_Values.size() - 1)]; }

private:
    std::vector<std::uint32_t> m_Values;
    std::size_t m_Next = 0;
};

class RandomTest : public ::testing::Test {
protected:
    ~RandomTest() override { engine::Random::Install(nullptr); }
};

TEST_F(RandomTest, TheSameSeedGivesTheSameSequence) {
    auto draw = [] {
        std::vector<int> out;
        for (int i = 0; i < 20; ++i)
            out.push_back(engine::Random::Range(0, 1000));
        return out;
    };
    engine::Random::SetSeed(42);
    const auto first = draw();
    engine::Random::SetSeed(42);
    EXPECT_EQ(draw(), first);
    engine::Random::SetSeed(43);
    EXPECT_NE(draw(), first);
}

TEST_F(RandomTest, IntegerRangesExcludeTheMaximum) {
    struct Case {
        int min, max;
    };
    // {5, 5} and {7, 2} are empty and reversed ranges, which yield min. The last pair spans more
    // than a signed int can hold.
    const Case cases[] = {{0, 1}, {0, 2}, {-3, 3}, {5, 5}, {7, 2}, {INT32_MIN, INT32_MAX}};
    engine::Random::SetSeed(1);
    for (const Case& c : cases) {
        for (int i = 0; i < 200; ++i) {
            const int v = engine::Random::Range(c.min, c.max);
            if (c.max <= c.min) {
                ASSERT_EQ(v, c.min);
            } else {
                ASSERT_GE(v, c.min);
                ASSERT_LT(v, c.max);
            }
        }
    }
    // both ends of a small range show up
    std::vector<int> seen(3);
    for (int i = 0; i < 300; ++i)
        ++seen[engine::Random::Range(0, 3)];
    // An even spread gives about 100 hits per value, so 50 leaves wide slack.
    for (int n : seen)
        EXPECT_GT(n, 50);
}

TEST_F(RandomTest, AnInstalledSourceDrivesTheValues) {
    engine::Random::Install(std::make_shared<FixedSource>(std::vector<std::uint32_t>{7, 0, 1u << 24, 0}));
    EXPECT_EQ(engine::Random::Range(10, 20), 17);
    EXPECT_EQ(engine::Random::Value(), 0.0f);
    EXPECT_EQ(engine::Random::Value(), 1.0f);
    EXPECT_EQ(engine::Random::Range(2.0f, -2.0f), -2.0f) << "reversed bounds are swapped";
}

}  // namespace
