// A small HTTP client over libcurl: GET and form POST with a time-out, answered with a status code
// and the response text.
//
// Every request runs on the client's one worker thread (started on the first request), which drives
// all requests in flight at once through libcurl's multi interface. The reply is handed over either
// on that worker thread (Send) or, through the main-thread dispatch queue, on the main thread in a
// later frame (SendToMainThread, what game code uses). A reply always arrives exactly once per
// request, on its failure path as on its success path, unless the client is shut down first.
//
//     platform::http::HttpRequest request;
//     request.Url = "http://127.0.0.1:8890/update.php?" + platform::http::BuildQuery({{"channel", c}});
//     request.Timeout = std::chrono::milliseconds(10000);
//     platform::http::HttpClient::Instance().SendToMainThread(std::move(request), [](const auto& reply) {
//         if (reply.Status == 200) { ... reply.Text ... }
//     });
//
// Replies: Status is the HTTP status (any status, 404 included, with its body as Text); a request
// that got no reply (refused, time-out, bad URL, reply larger than MaxReplyBytes, a scheme other than
// http or https) has Status -1 and the error text as Text. Redirects are not followed.
//
// Secrets: the client logs nothing of a request or reply (URLs, form fields and bodies may carry
// receipts or tokens); callers log what they need, once, where they handle the reply.
//
// Thread: every member may be called from any thread. A callback given to Send runs on the worker
// thread and must not block for long (it holds up every other request); an exception escaping it is
// logged and dropped. Lifetime: Shutdown (or the destructor) stops the worker and drops the requests
// still in flight without calling their callbacks; a request sent after Shutdown is answered at once
// on the calling thread (Send) or through the queue (SendToMainThread) with Status -1.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
class MainThreadDispatcher;
}

namespace platform::http {

// The fields of a form, or the key-value pairs of a query, in order.
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    enum class Method { Get, PostForm };
    Method method = Method::Get;
    // An absolute http:// or https:// URL, already encoded (see BuildQuery and EncodePath).
    std::string Url;
    // PostForm only: sent as "application/x-www-form-urlencoded", each name and value encoded.
    FormFields Form;
    // The whole request, from the start of the connect to the last byte of the reply.
    std::chrono::milliseconds Timeout{10000};
    // A reply body larger than this fails the request (Status -1).
    std::size_t MaxReplyBytes = std::size_t{1} << 20;
    // https: the server's certificate chain and host name are checked (a failure is Status -1).
    // VerifyPeer false skips both (only for a build that says so). CaFile: a PEM file of the
    // trusted certificates, empty for the system's.
    bool VerifyPeer = true;
    std::string CaFile;
};

struct HttpResponse {
    // The HTTP status, or -1 when no reply arrived.
    long Status = -1;
    // The reply body; the error text when Status is -1.
    std::string Text;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse& reply)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client (never destroyed; the launcher calls Shutdown before it exits).
    static HttpClient& Instance();

    // Starts a request; callback runs on the worker thread with the reply.
    void Send(HttpRequest request, Callback callback);
    // Starts a request; callback runs on the main thread (queued on dispatcher, the process-wide
    // queue when null, which must outlive the reply).
    void SendToMainThread(HttpRequest request, Callback callback, MainThreadDispatcher* dispatcher = nullptr);

    // Stops the worker and drops the requests in flight (their callbacks do not run). Later requests
    // are answered at once with Status -1. Waits for a callback that is running to return; must not
    // be called from a Send callback.
    void Shutdown();

    // Requests started and not yet answered.
    std::size_t InFlight() const;

private:
    struct Pending {
        HttpRequest request;
        Callback callback;
    };
    struct Worker;

    void Run();

    mutable std::mutex m_Mutex;
    std::vector<Pending> m_Queue;  // sent, not yet handed to the worker
    std::size_t m_InFlight = 0;
    bool m_Stopping = false;
    std::unique_ptr<Worker> m_Worker;  // the multi handle; made with the thread
    std::thread m_Thread;
};

}  // namespace platform::http
