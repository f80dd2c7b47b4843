/*
 * Checks that Log hands its lines to listeners, both through LogCapture and through a plain
 * message hook, until the hook is removed. Lines may come from several threads at once.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

TEST(LogTest, CaptureSeesLinesWithTheirLevels) {
    LogCapture capture;
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(LogLevel::Info, std::string("one")));
    EXPECT_EQ(lines[1].first, LogLevel::Warning);
    // Contains accepts a part of the line, but the level must match too, so the error "three" is
    // not found under Info.
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "thr"));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "three"));
}

TEST(LogTest, RemovedHookSeesNothingMore) {
    int seen = 0;
    auto token = Log::AddMessageHook([&](LogLevel, std::string_view) { ++seen; });
    Log::Info("a");
    Log::RemoveMessageHook(token);
    Log::Info("b");
    EXPECT_EQ(seen, 1);
}

TEST(LogTest, LinesFromManyThreadsArriveWhole) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                Log::Info("line from a thread");
        });
    // Joining first makes sure that the 4 x 100 lines have been logged before they are counted.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(capture.Count(LogLevel::Info), 400u);
}
