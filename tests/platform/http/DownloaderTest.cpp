// The multi-file downloader against the loopback HTTP server, into a temporary folder.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/http/Downloader.h"

#include "HttpServer.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using platform::http::Downloader;
using platform::http::DownloadEvents;
using platform::http::DownloadItem;
using platform::http::DownloadOptions;
using testserver::HttpReply;
using testserver::HttpRequestSeen;
using testserver::HttpServer;
namespace fs = std::filesystem;

namespace {

// A temporary folder for one test.
class TempFolder : public testsupport::TempDir {
public:
    TempFolder() : TempDir("h5-download-") {}
};

// Returns the file's bytes unchanged. A missing file gives an empty string, just as an empty file
// does, so tests that care about the difference use fs::exists.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent folders come first because std::ofstream does not create them. The temporary stream
// closes at the end of its statement, so the bytes are written out before this returns.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Records every event, in order, as text.
struct Recorder {
    // Guards events and percents while callbacks fill them. The tests read both without the lock,
    // which is sound only after Wait has returned.
    std::mutex lock;
    std::vector<std::string> events;
    std::vector<double> percents;
    // Atomic, so a test can read it without taking the lock.
    std::atomic<int> completed{0};

    // The callbacks hold a plain pointer to this recorder, so it must outlive the downloader. The
    // tests declare the recorder first, which makes it the later of the two to be destroyed.
    DownloadEvents Events() {
        DownloadEvents e;
        e.OnFileStarted = [this](std::size_t i, std::size_t n) {
            Add("start " + std::to_string(i) + "/" + std::to_string(n));
        };
        // Kept apart from the event texts, so that tests can compare those exactly however many
        // progress reports arrive.
        e.OnProgress = [this](double percent) {
            std::lock_guard guard(lock);
            percents.push_back(percent);
        };
        e.OnFileDone = [this](std::size_t i, std::size_t n) {
            Add("done " + std::to_string(i) + "/" + std::to_string(n));
        };
        e.OnFileFailed = [this](const DownloadItem& item, const std::string& error) {
            Add("failed " + Downloader::LocalNameOf(item) + ": " + error);
        };
        e.OnCompleted = [this] {
            Add("completed");
            ++completed;
        };
        return e;
    }
    void Add(std::string text) {
        std::lock_guard guard(lock);
        events.push_back(std::move(text));
    }
};

// The slow path holds its reply back for 5000 ms, longer than the 4 s and 2 s limits of the tests
// that use it, so they cannot pass by simply waiting for it. Unknown paths give a 404 with a body.
HttpReply Serve(const HttpRequestSeen& request) {
    if (request.path == "/Asset/a.txt")
        return {200, "text/plain", "alpha"};
    if (request.path == "/Asset/sub/b.bin")
        return {200, "application/octet-stream", std::string(1 << 20, 'b')};
    if (request.path == "/Asset/slow")
        return {200, "text/plain", "slow", 5000};
    return {404, "text/plain", "not here"};
}

}  // namespace

TEST(DownloaderTest, DownloadsEachFileInTurnIntoItsPlaceAndReportsInOrder) {
    HttpServer server(Serve);
    ASSERT_TRUE(server.Start());
    TempFolder folder;
    Write(folder.Path() / "a.txt", "old contents");
    Recorder recorder;
    Downloader downloader(recorder.Events());
    const std::string root = server.BaseUrl() + "/Asset/";
    // An empty second field means the local name comes from the URL, here a.txt. A given name may
    // include folders, and the test relies on the downloader to create sub.
    ASSERT_TRUE(
        downloader.Start({{root + "a.txt", ""}, {root + "sub/b.bin", "sub/b.bin"}}, folder.Path().string()));
    downloader.Wait();

    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"start 0/2", "done 0/2", "start 1/2", "done 1/2", "completed"}));
    EXPECT_EQ(Read(folder.Path() / "a.txt"), "alpha");  // replaced
    EXPECT_EQ(Read(folder.Path() / "sub/b.bin"), std::string(1 << 20, 'b'));
    EXPECT_FALSE(fs::exists(folder.Path() / "sub/b.bin.part"));
    ASSERT_FALSE(recorder.percents.empty());
    // Percentages count per file, so 60, 100, 20 is allowed but 60, 20 is not.
    for (std::size_t i = 1; i < recorder.percents.size(); ++i) {
        if (recorder.percents[i] < recorder.percents[i - 1]) {
            EXPECT_EQ(recorder.percents[i - 1], 100.0)
                << "a percentage may only fall when the next file starts";
        }
    }
    for (double p : recorder.percents) {
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 100.0);
        // A value with two decimals survives this unchanged: 33.33 becomes 3333 and then 33.33
        // again, while 33.333 would come back as 33.33 and fail.
        EXPECT_DOUBLE_EQ(p, std::round(p * 100.0) / 100.0) << "rounded to 2 decimals";
    }
    EXPECT_EQ(recorder.percents.back(), 100.0);
}

TEST(DownloaderTest, AFailedFileIsReportedTheOthersStillComeAndTheOldFileStays) {
    HttpServer server(Serve);
    ASSERT_TRUE(server.Start());
    TempFolder folder;
    Write(folder.Path() / "missing.txt", "kept");
    Recorder recorder;
    Downloader downloader(recorder.Events());
    const std::string root = server.BaseUrl() + "/Asset/";
    // One file the server does not have, one local name that climbs out of the folder, and one
    // good file. Each gives a start event and then a result, so with the final "completed" there
    // are 3 * 2 + 1 = 7 events, and the results sit at indexes 1, 3 and 5.
    ASSERT_TRUE(
        downloader.Start({{root + "missing.txt", ""}, {root + "a.txt", "../a.txt"}, {root + "a.txt", ""}},
                         folder.Path().string()));
    downloader.Wait();

    ASSERT_EQ(recorder.events.size(), 7u);
    EXPECT_EQ(recorder.events[1], "failed missing.txt: HTTP status 404");
    EXPECT_EQ(recorder.events[3], "failed ../a.txt: the local file name is not a safe relative path");
    EXPECT_EQ(recorder.events[5], "done 2/3");
    EXPECT_EQ(recorder.events[6], "completed");
    EXPECT_EQ(Read(folder.Path() / "missing.txt"), "kept");
    EXPECT_FALSE(fs::exists(folder.Path() / "missing.txt.part"));
    // This is where ../a.txt would have landed.
    EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "a.txt"));
    // Two items share this URL, so a count of 1 means that only the good one was requested.
    EXPECT_EQ(server.Count("/Asset/a.txt"), 1u) << "the unsafe name was refused without a request";
}

TEST(DownloaderTest, AStalledReplyFailsAfterTheStallTimeAndARefusedConnectFailsAtOnce) {
    HttpServer server(Serve);
    ASSERT_TRUE(server.Start());
    // Starting and then stopping a server yields a URL whose port no longer has a listener, so
    // connecting to it is refused.
    HttpServer gone([](const HttpRequestSeen&) { return HttpReply{}; });
    ASSERT_TRUE(gone.Start());
    const std::string goneUrl = gone.BaseUrl() + "/x";
    gone.Stop();
    TempFolder folder;
    Recorder recorder;
    DownloadOptions options;
    options.StallTimeout = 1s;
    Downloader downloader(recorder.Events(), options);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        downloader.Start({{server.BaseUrl() + "/Asset/slow", ""}, {goneUrl, ""}}, folder.Path().string()));
    downloader.Wait();
    // The stall limit takes about 1 s and the refusal next to nothing. Without the stall limit the
    // slow reply alone would need 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    ASSERT_EQ(recorder.events.size(), 5u);
    // rfind with position 0 returns 0 only when the text starts with the prefix. The reason after
    // it is not compared, just printed on failure.
    EXPECT_EQ(recorder.events[1].rfind("failed slow: ", 0), 0u) << recorder.events[1];
    EXPECT_EQ(recorder.events[3].rfind("failed x: ", 0), 0u) << recorder.events[3];
    EXPECT_EQ(recorder.completed.load(), 1);
}

TEST(DownloaderTest, CancelStopsAtOnceWithoutCompletingAndOneListRunsAtATime) {
    HttpServer server(Serve);
    ASSERT_TRUE(server.Start());
    TempFolder folder;
    Recorder recorder;
    Downloader downloader(recorder.Events());
    ASSERT_TRUE(downloader.Start({{server.BaseUrl() + "/Asset/slow", ""}}, folder.Path().string()));
    // The first list is still waiting for its slow reply, so a second one is turned down.
    EXPECT_FALSE(downloader.Start({{server.BaseUrl() + "/Asset/a.txt", ""}}, folder.Path().string()));
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Waits until the server has seen the request, so that Cancel meets a transfer in progress and
    // not one that has yet to begin. The deadline keeps a failure from hanging the test.
    while (server.Requests().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    const auto start = std::chrono::steady_clock::now();
    downloader.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Checked without a Wait: the run must be over by the time Cancel returns.
    EXPECT_FALSE(downloader.Running());
    EXPECT_EQ(recorder.completed.load(), 0);
    EXPECT_FALSE(fs::exists(folder.Path() / "slow"));

    // The downloader can run another list afterwards.
    ASSERT_TRUE(downloader.Start({{server.BaseUrl() + "/Asset/a.txt", ""}}, folder.Path().string()));
    downloader.Wait();
    // The cancelled list added nothing, so this single completion belongs to the second list.
    EXPECT_EQ(recorder.completed.load(), 1);
    EXPECT_EQ(Read(folder.Path() / "a.txt"), "alpha");
}

TEST(DownloaderTest, TheNextListCanStartAsSoonAsTheCompletedEventIsRaised) {
    HttpServer server(Serve);
    ASSERT_TRUE(server.Start());
    TempFolder folder;
    // These are declared before the downloader, so they are still alive while it is being
    // destroyed and its callback can use them.
    std::mutex lock;
    std::condition_variable wake;
    int completed = 0;
    DownloadEvents events;
    events.OnCompleted = [&] {
        std::lock_guard guard(lock);
        ++completed;
        wake.notify_all();
    };
    Downloader downloader(events);
    const std::string url = server.BaseUrl() + "/Asset/a.txt";
    for (int round = 1; round <= 20; ++round) {
        // There is no Wait between rounds, so a downloader that still counted itself as running
        // while raising OnCompleted could refuse this Start. Repeating it 20 times gives that race
        // more chances to show.
        ASSERT_TRUE(downloader.Start({{url, ""}}, folder.Path().string())) << "round " << round;
        std::unique_lock guard(lock);
        // The predicate also covers a callback that ran before the wait began, when its
        // notification would otherwise be missed.
        ASSERT_TRUE(wake.wait_for(guard, 10s, [&] { return completed == round; }));
    }
}
