// The multi-file downloader: a list of files fetched over HTTP one after another on a worker thread
// into a local folder.
//
// Each file is written to "<name>.part" beside its place and renamed over the place once the last
// byte has arrived, so an existing file is replaced whole or not at all, and a failed file leaves the
// old one (or nothing) behind. A file fails on any reply status other than 200, on a transfer error,
// on a connect that takes longer than ConnectTimeout, on a reply that stalls (no byte for
// StallTimeout) and on a file larger than MaxFileBytes; the downloader then reports it and goes on
// with the next file. A local name must be a safe relative path (engine::IsSafeEntryName): a file
// whose name is not is reported failed without a request.
//
// Events, all on the worker thread, in this order per file: OnFileStarted(index, count), any number
// of OnProgress(percent of the current file, 0 to 100 rounded to 2 decimals, when the reply's size is
// known), then OnFileFailed(item, error) or OnFileDone(index, count); after the last file,
// OnCompleted(). An exception escaping an event is logged and dropped.
//
// Secrets: nothing of a URL or a file is logged here; errors name the status or the transfer error.
//
// Thread: Start, Cancel, Wait, SetEvents and Running from any thread except the worker (an event must
// not call Start, Cancel, Wait or SetEvents). Lifetime: the destructor cancels a running list and waits for
// its worker, so the events never run after it returns; events capture what they touch, which must outlive
// the downloader's worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::http {

struct DownloadItem {
    std::string Url;
    // The file's place relative to the folder ('/'-separated); empty takes the URL's last segment.
    std::string LocalName;
};

struct DownloadEvents {
    std::function<void(std::size_t index, std::size_t count)> OnFileStarted;
    std::function<void(double percent)> OnProgress;
    std::function<void(std::size_t index, std::size_t count)> OnFileDone;
    std::function<void(const DownloadItem& item, const std::string& error)> OnFileFailed;
    std::function<void()> OnCompleted;
};

struct DownloadOptions {
    std::chrono::milliseconds ConnectTimeout{10000};
    std::chrono::milliseconds StallTimeout{30000};
    std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;
};

class Downloader {
public:
    explicit Downloader(DownloadEvents events = {}, DownloadOptions options = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Replaces the events (only while no list runs; false otherwise).
    bool SetEvents(DownloadEvents events);

    // Downloads the items one after another into folder (created when missing). False (and nothing
    // started) while another list still runs; a list whose OnCompleted has been raised no longer
    // counts (Start waits for its worker to return from the event).
    bool Start(std::vector<DownloadItem> items, std::string folder);
    // Stops the running list after the file in progress has been abandoned (it reports no further
    // events, no OnCompleted) and waits for the worker.
    void Cancel();
    // Waits until the running list has finished (or was cancelled).
    void Wait();
    // Whether a list is running: false from the moment its OnCompleted is raised (Start may then be
    // called at once, for instance by a thread that OnCompleted woke).
    bool Running() const { return m_Active.load(); }

    // The local path of an item inside folder (LocalName, or the URL's last segment).
    static std::string LocalNameOf(const DownloadItem& item);

private:
    void Run(std::vector<DownloadItem> items, std::string folder);
    // Fetches one file; returns the error text, empty on success.
    std::string Fetch(const DownloadItem& item, const std::string& folder);
    void Join();

    DownloadEvents m_Events;
    DownloadOptions m_Options;
    std::mutex m_StartMutex;  // Start, Cancel, Wait, SetEvents
    std::thread m_Thread;
    std::atomic<bool> m_Active{false};
    std::atomic<bool> m_Cancel{false};
};

}  // namespace platform::http
