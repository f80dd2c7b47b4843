/*
 * Fetches a list of files one after another on a worker thread and reports each step through
 * handlers that run on that thread. Start launches Run, which calls Fetch per item; Fetch writes
 * to a .part file and renames it only after a complete transfer with status 200. m_StartMutex
 * serialises the calls that start, stop or wait for the worker, while Run and Fetch take no lock
 * and follow m_Cancel.
 */
#include "platform/http/Downloader.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SafePath.h"
#include "platform/http/CurlSupport.h"
#include "platform/http/UrlEncode.h"

namespace platform::http {

namespace {

namespace fs = std::filesystem;

// Stops a handler's exception here: on the worker thread it would end the process, and from
// OnTransferInfo it would unwind through libcurl's C code.
template <class F, class... A>
void Raise(const F& event, A&&... args) {
    if (!event)
        return;
    try {
        event(std::forward<A>(args)...);
    } catch (const std::exception& failure) {
        engine::Log::Error(fmt::format("downloader: an event handler failed: {}", failure.what()));
    } catch (...) {
        engine::Log::Error("downloader: an event handler failed: unknown exception");
    }
}

// State OnData carries between chunks; the two flags keep the real cause of a refused chunk, which
// libcurl reports only as a write error.
struct FileSink {
    std::FILE* file = nullptr;
    std::uint64_t written = 0;
    std::uint64_t limit = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    const std::size_t bytes = size * count;
    // A file of exactly limit bytes passes: with limit 100 and 90 written, a chunk of 10 is taken
    // and one of 11 is refused whole.
    if (sink->written + bytes > sink->limit) {
        sink->tooLarge = true;
        // Taking fewer bytes than offered makes libcurl end the transfer with an error.
        return 0;
    }
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += bytes;
    return bytes;
}

struct ProgressState {
    const DownloadEvents* events = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    // Starts below any real percentage so that 0.0 is reported too.
    double last = -1.0;
};

int OnTransferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* state = static_cast<ProgressState*>(user);
    if (state->cancel->load())
        return 1;  // aborts the transfer
    // The total is 0 while the size is unknown; no progress is raised then.
    if (total > 0) {
        // Rounds to two decimals: 1 of 3 bytes gives 3333.33, then 3333, then 33.33. Small steps
        // that round to the same value raise no event.
        double percent = std::round(static_cast<double>(now) * 10000.0 / static_cast<double>(total)) / 100.0;
        percent = std::min(percent, 100.0);
        if (percent != state->last) {
            state->last = percent;
            Raise(state->events->OnProgress, percent);
        }
    }
    return 0;
}

}  // namespace

Downloader::Downloader(DownloadEvents events, DownloadOptions options)
    : m_Events(std::move(events)), m_Options(options) {
    detail::EnsureCurlInit();
}

Downloader::~Downloader() {
    Cancel();
}

bool Downloader::SetEvents(DownloadEvents events) {
    std::lock_guard lock(m_StartMutex);
    if (m_Active.load())
        return false;
    // m_Active is already false while OnCompleted still runs, so the worker must end before its
    // handlers are replaced.
    Join();
    m_Events = std::move(events);
    return true;
}

std::string Downloader::LocalNameOf(const DownloadItem& item) {
    return item.LocalName.empty() ? LastPathSegment(item.Url) : item.LocalName;
}

bool Downloader::Start(std::vector<DownloadItem> items, std::string folder) {
    std::lock_guard lock(m_StartMutex);
    if (m_Active.load())
        return false;
    Join();  // a finished list's worker: past its last event, it takes no lock any more
    // Cleared only after the join, because the old worker still reads the flag before it raises
    // OnCompleted.
    m_Cancel.store(false);
    // Set before the thread exists; set later, it could overwrite the false stored by a worker
    // that finished at once, and every later Start would be refused.
    m_Active.store(true);
    m_Thread = std::thread([this, items = std::move(items), folder = std::move(folder)]() mutable {
        Run(std::move(items), std::move(folder));
    });
    return true;
}

void Downloader::Cancel() {
    std::lock_guard lock(m_StartMutex);
    // Set before the join, so that a running transfer aborts at its next progress call instead of
    // being waited for to its end.
    m_Cancel.store(true);
    Join();
}

void Downloader::Wait() {
    std::lock_guard lock(m_StartMutex);
    Join();
}

void Downloader::Join() {
    // The id check covers a call made from an event handler: a thread cannot join itself, so the
    // call returns without waiting.
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
}

void Downloader::Run(std::vector<DownloadItem> items, std::string folder) {
    std::error_code ec;
    // A failure is not checked here; it shows up per file when Fetch creates the folder or opens
    // the file.
    fs::create_directories(folder, ec);
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count && !m_Cancel.load(); ++i) {
        Raise(m_Events.OnFileStarted, i, count);
        const std::string error = Fetch(items[i], folder);
        // An aborted transfer also returns an error text, so this check comes first and a
        // cancelled file raises neither done nor failed.
        if (m_Cancel.load())
            break;
        if (error.empty()) {
            Raise(m_Events.OnFileDone, i, count);
        } else {
            // A failed file does not stop the list, and OnCompleted is raised even so.
            Raise(m_Events.OnFileFailed, items[i], error);
        }
    }
    // The list counts as finished from here, so OnCompleted may lead straight to the next Start.
    m_Active.store(false);
    if (!m_Cancel.load())
        Raise(m_Events.OnCompleted);
}

std::string Downloader::Fetch(const DownloadItem& item, const std::string& folder) {
    const std::string name = LocalNameOf(item);
    if (!engine::IsSafeEntryName(name))
        return "the local file name is not a safe relative path";
    const fs::path target = fs::path(folder) / name;
    // Lies beside the target, so the rename stays within one folder and an existing target is
    // untouched until the new file is complete.
    const fs::path part = fs::path(target.string() + ".part");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return fmt::format("cannot create the folder: {}", ec.message());

    FileSink sink;
    sink.limit = m_Options.MaxFileBytes;
    sink.file = std::fopen(part.c_str(), "wb");
    if (!sink.file)
        return "cannot write the file";
    CURL* easy = curl_easy_init();
    if (!easy) {
        std::fclose(sink.file);
        fs::remove(part, ec);
        return "the request could not be started";
    }
    char errorText[CURL_ERROR_SIZE] = {};
    ProgressState progress{&m_Events, &m_Cancel};
    detail::SetCommonOptions(easy);
    curl_easy_setopt(easy, CURLOPT_URL, item.Url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_Options.ConnectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds and reads 0 as no stall check, so a timeout of 500 ms, cut to 0,
    // is raised to 1.
    curl_easy_setopt(
        easy, CURLOPT_LOW_SPEED_TIME,
        static_cast<long>(std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::seconds>(m_Options.StallTimeout).count())));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    // Buffered bytes may reach the disk only at fclose, so its result counts towards success.
    const bool closed = std::fclose(sink.file) == 0;

    std::string error;
    // The sink's flags are tested before the libcurl code, which would hide the cause behind a
    // general write error.
    if (sink.tooLarge) {
        error = fmt::format("the file is larger than {} bytes", m_Options.MaxFileBytes);
    } else if (sink.writeFailed || (code == CURLE_OK && !closed)) {
        error = "cannot write the file";
    } else if (code != CURLE_OK) {
        error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    } else if (status != 200) {
        // Redirects are not followed, so a 301 ends here too, and the body already written is
        // deleted below.
        error = fmt::format("HTTP status {}", status);
    }
    if (!error.empty()) {
        fs::remove(part, ec);
        return error;
    }
    fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        return "cannot move the file into place";
    }
    return {};
}

}  // namespace platform::http
