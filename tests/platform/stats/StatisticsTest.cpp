// The statistics stand-in records events once started: to the log when its logging is on, and to
// its record file when one is set.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/assets/BundleTestSupport.h"
#include "engine/core/Log.h"
#include "platform/stats/Statistics.h"

namespace {

using platform::stats::Statistics;

// Returns the whole file as text, or an empty string if it can't be opened, which is why a missing
// file is tested with exists instead. Binary mode keeps line ends as written.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Statistics, EventsAreRecordedOnceStarted) {
    testsupport::TempDir folder;
    const auto file = folder.Path() / "statistics.txt";
    // Statistics keeps its state in static members, so the test resets it before and after to stay
    // independent of other tests.
    Statistics::Reset();
    Statistics::SetRecordFile(file.string());
    // This event comes before Start and is dropped, not held back: the exact file content checked
    // later has only one pause line.
    Statistics::Record("pause");
    EXPECT_FALSE(std::filesystem::exists(file)) << "not started yet";

    Statistics::Start("secret-key", "QB_360");
    engine::LogCapture log;
    Statistics::Record("pause");
    Statistics::Record("level", "level2");
    EXPECT_EQ(ReadFile(file), "pause\nlevel level2\n");
    EXPECT_FALSE(log.Contains("statistics: pause")) << "the SDK's own logging is off";
    Statistics::SetLogEnabled(true);
    Statistics::Record("resume");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "statistics: resume"));
    EXPECT_FALSE(log.Contains("secret-key"));

    // The parent folder doesn't exist, so the file can't be opened. Two events are recorded to
    // show that the second failure adds no further error.
    Statistics::SetRecordFile((folder.Path() / "missing" / "x.txt").string());
    Statistics::Record("quit");
    Statistics::Record("quit");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << "an unwritable file is said once";
    Statistics::SetRecordFile("");
    Statistics::Reset();
}

}  // namespace
