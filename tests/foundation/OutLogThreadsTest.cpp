// The log mirror takes lines from several threads while the main thread writes them out.
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include "foundation/GlobalData.h"
#include "foundation/OutLog.h"

namespace {

TEST(OutLogThreads, LinesFromOtherThreadsAllReachTheFile) {
    testsupport::TempDir data;
    engine::Application::SetPersistentDataPath(data.Path().string());
    engine::Log::SetConsoleOutput(false);
    GlobalData::OutLog = true;
    {
        engine::Engine engine;
        engine::GameObject::Create("Drive")->AddComponent<OutLog>();
        // Ticks once before the workers start, so the mirror is running when their first lines
        // arrive.
        engine.Tick(1.0f / 30);
        constexpr int kThreads = 4;
        constexpr int kLines = 300;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    // The made-up token value lets the check below tell whether the mirror masks
                    // such values before writing.
                    engine::Log::Info("worker " + std::to_string(t) + " token=secret" + std::to_string(i));
                }
            });
        }
        // These ticks overlap with the workers, so lines are added while others are being written
        // out.
        for (int frame = 0; frame < 20; ++frame) {
            engine.Tick(1.0f / 30);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        // After the joins nobody adds lines, so this tick writes what was still waiting.
        engine.Tick(1.0f / 30);
    }
    // The engine and its component are gone at this point, before the file is read.
    GlobalData::OutLog = false;
    engine::Log::SetConsoleOutput(true);
    std::ifstream in(data.Path() / "outLog.txt");
    int workerLines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("worker ", 0) == 0) {
            ++workerLines;
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        }
    }
    // Four threads with 300 lines each make 1200; a lost or doubled line changes the count.
    EXPECT_EQ(workerLines, 4 * 300);
    engine::Application::ResetForTests();
}

}  // namespace
