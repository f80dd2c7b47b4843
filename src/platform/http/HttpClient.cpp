/*
 * Runs HTTP requests through one libcurl multi handle on a single worker thread. Send puts a
 * request into m_Queue under m_Mutex and wakes the worker; Run takes the queue over, gives each
 * entry a Transfer with its own easy handle, drives the transfers together and hands the finished
 * ones to Deliver. The mutex guards the queue, the in-flight count and the stop flag, while the
 * transfer map belongs to the worker thread until Shutdown has joined it. Once stopped, the client
 * does not start again.
 */
#include "platform/http/HttpClient.h"

#include <exception>
#include <map>

#include <curl/curl.h>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/dispatch/MainThreadDispatcher.h"
#include "platform/http/CurlSupport.h"
#include "platform/http/UrlEncode.h"

namespace platform::http {

namespace {

constexpr const char* kShutDown = "the HTTP client is shut down";

// An empty callback is allowed and skipped. Both handlers are needed: an exception that left the
// worker's thread function would end the process.
void Deliver(const HttpClient::Callback& callback, const HttpResponse& reply) {
    if (!callback)
        return;
    try {
        callback(reply);
    } catch (const std::exception& failure) {
        engine::Log::Error(fmt::format("http: a reply callback failed: {}", failure.what()));
    } catch (...) {
        engine::Log::Error("http: a reply callback failed: unknown exception");
    }
}

// One request on the multi handle.
struct Transfer {
    HttpRequest request;
    HttpClient::Callback callback;
    CURL* easy = nullptr;
    // libcurl does not copy this list, so it has to live as long as the easy handle that uses it.
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    // Filled by libcurl through CURLOPT_ERRORBUFFER; when it stays empty, Result falls back to the
    // general text for the code.
    char error[CURL_ERROR_SIZE] = {};

    // The easy handle must already be out of the multi handle here; Run and ~Worker remove it
    // first.
    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
    }
};

// The limit is tested before the append, so body never grows past it. With a limit of 100 and 90
// bytes held, a chunk of 10 still fits, while one of 20 would make 110 and ends the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->request.MaxReplyBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Sets up the easy handle; false when libcurl refuses (the request then fails at once).
bool Prepare(Transfer& transfer) {
    transfer.easy = curl_easy_init();
    if (!transfer.easy)
        return false;
    CURL* easy = transfer.easy;
    detail::SetCommonOptions(easy);
    curl_easy_setopt(easy, CURLOPT_URL, transfer.request.Url.c_str());
    // libcurl takes 0 as no time limit at all.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.request.Timeout.count()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    // libcurl keeps these raw pointers, so the Transfer must stay at one address. Run holds it by
    // unique_ptr, and moving that into the map leaves the object where it is.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, transfer.request.VerifyPeer ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, transfer.request.VerifyPeer ? 2L : 0L);
    if (!transfer.request.CaFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, transfer.request.CaFile.c_str());
    if (transfer.request.method == HttpRequest::Method::PostForm) {
        const std::string form = BuildQuery(transfer.request.Form);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is set before the data because COPYPOSTFIELDS copies at once, using that size.
        // The copy is needed since form ends with this block.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form.c_str());
        transfer.headers =
            curl_slist_append(transfer.headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }
    return true;
}

// A completed transfer is a success whatever its HTTP status. For a failure, tooLarge is tested
// first, because libcurl itself would report that abort merely as a write error.
HttpResponse Result(const Transfer& transfer, CURLcode code) {
    HttpResponse reply;
    if (code == CURLE_OK) {
        long status = -1;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        reply.Status = status;
        reply.Text = transfer.body;
        return reply;
    }
    reply.Status = -1;
    if (transfer.tooLarge) {
        reply.Text = fmt::format("the reply is larger than {} bytes", transfer.request.MaxReplyBytes);
    } else if (transfer.error[0] != '\0') {
        reply.Text = transfer.error;
    } else {
        reply.Text = curl_easy_strerror(code);
    }
    return reply;
}

}  // namespace

struct HttpClient::Worker {
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;

    Worker() : multi(curl_multi_init()) {}
    // Handles leave the multi handle first, are then freed with their transfers, and the multi
    // handle goes last.
    ~Worker() {
        for (auto& [easy, transfer] : transfers)
            curl_multi_remove_handle(multi, easy);
        transfers.clear();
        if (multi)
            curl_multi_cleanup(multi);
    }
};

HttpClient::HttpClient() {
    detail::EnsureCurlInit();
}

HttpClient::~HttpClient() {
    Shutdown();
}

HttpClient& HttpClient::Instance() {
    static HttpClient* instance = new HttpClient();  // outlives every thread that may still send
    return *instance;
}

void HttpClient::Send(HttpRequest request, Callback callback) {
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Stopping) {
            if (!m_Thread.joinable()) {
                // The Worker must exist before the thread does, as Run dereferences m_Worker
                // straight away without the lock.
                m_Worker = std::make_unique<Worker>();
                m_Thread = std::thread([this] { Run(); });
            }
            m_Queue.push_back(Pending{std::move(request), std::move(callback)});
            ++m_InFlight;
            // Cuts short the worker's poll, which could otherwise sleep for up to a second.
            // Holding the lock keeps Shutdown from resetting m_Worker meanwhile.
            if (m_Worker->multi)
                curl_multi_wakeup(m_Worker->multi);
            return;
        }
    }
    // Reached only when stopping, so callback has not been moved from. The lock is released by
    // now, and the callback may call the client again.
    Deliver(callback, HttpResponse{-1, kShutDown});
}

void HttpClient::SendToMainThread(HttpRequest request, Callback callback, MainThreadDispatcher* dispatcher) {
    MainThreadDispatcher* queue = dispatcher ? dispatcher : &MainThreadDispatcher::Instance();
    auto shared = std::make_shared<Callback>(std::move(callback));
    Send(std::move(request), [queue, shared](const HttpResponse& reply) {
        // The reply is copied because the reference ends with the worker's call, before the queued
        // function runs.
        queue->Enqueue([shared, reply] { Deliver(*shared, reply); });
    });
}

void HttpClient::Shutdown() {
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stopping)
            return;
        m_Stopping = true;
        if (m_Worker && m_Worker->multi)
            curl_multi_wakeup(m_Worker->multi);
    }
    // Joined without the lock, which Run needs in order to see m_Stopping. Send starts no new
    // thread once that flag is set.
    if (m_Thread.joinable())
        m_Thread.join();
    std::lock_guard lock(m_Mutex);
    m_Queue.clear();
    m_Worker.reset();
    m_InFlight = 0;
}

std::size_t HttpClient::InFlight() const {
    std::lock_guard lock(m_Mutex);
    return m_InFlight;
}

void HttpClient::Run() {
    Worker& worker = *m_Worker;
    for (;;) {
        std::vector<Pending> fresh;
        {
            std::lock_guard lock(m_Mutex);
            // The flag is read once per round, so replies already collected in a round are still
            // delivered before the worker ends.
            if (m_Stopping)
                break;
            fresh.swap(m_Queue);
        }
        std::vector<std::pair<Callback, HttpResponse>> answered;
        for (Pending& pending : fresh) {
            auto transfer = std::make_unique<Transfer>();
            transfer->request = std::move(pending.request);
            transfer->callback = std::move(pending.callback);
            // A failure at any of these steps still yields an answer, and the Transfer frees what
            // was set up when the iteration ends.
            if (!worker.multi || !Prepare(*transfer) ||
                curl_multi_add_handle(worker.multi, transfer->easy) != CURLM_OK) {
                answered.emplace_back(std::move(transfer->callback),
                                      HttpResponse{-1, "the request could not be started"});
                continue;
            }
            CURL* easy = transfer->easy;
            worker.transfers.emplace(easy, std::move(transfer));
        }
        if (worker.multi) {
            int running = 0;
            curl_multi_perform(worker.multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(worker.multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                auto it = worker.transfers.find(message->easy_handle);
                if (it == worker.transfers.end())
                    continue;
                std::unique_ptr<Transfer> transfer = std::move(it->second);
                worker.transfers.erase(it);
                curl_multi_remove_handle(worker.multi, transfer->easy);
                answered.emplace_back(std::move(transfer->callback), Result(*transfer, message->data.result));
            }
        }
        // No lock is held during the callback, so it may call Send. The count drops afterwards, so
        // InFlight still includes a request whose callback is running.
        for (auto& [callback, reply] : answered) {
            Deliver(callback, reply);
            std::lock_guard lock(m_Mutex);
            if (m_InFlight > 0)
                --m_InFlight;
        }
        if (worker.multi) {
            curl_multi_poll(worker.multi, nullptr, 0, 1000, nullptr);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

}  // namespace platform::http
