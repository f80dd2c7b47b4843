// A small HTTP/1.1 server on 127.0.0.1 for tests and local play, game-free: every request is
// answered by a handler and the connection closed after the reply.
//
// HTTPS: StartTls serves the same over TLS with a certificate and key given as PEM text
// (SelfSignedCertificate makes one at run time, so no key is ever stored).
//
// Requests: a request line, headers (at most 64 KiB together) and a body of Content-Length bytes (at
// most 1 MiB); anything else is answered 400. The request log keeps the method and the target of
// each request, never a header or a body (a body may carry a receipt).
//
// Thread: Start and Stop from the controlling thread, the rest from any thread. The server accepts
// on a thread of its own and serves each connection on another; the handler runs on those and must
// be thread-safe. Lifetime: Stop (or the destructor) ends every connection, including a reply held
// back by a delay, and joins all threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testserver {

struct HttpRequestSeen {
    std::string method;                          // "GET", "POST"
    std::string target;                          // as sent: path and query
    std::string path;                            // the target before '?', still percent-encoded
    std::string query;                           // after '?', without it
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    int delayMs = 0;              // waits this long before answering (a stalled server)
    bool dropConnection = false;  // closes without any reply
};

using HttpHandler = std::function<HttpReply(const HttpRequestSeen& request)>;

// A certificate and its private key as PEM text.
struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A fresh self-signed certificate for 127.0.0.1 and "localhost" (an EC P-256 key, valid for one
// day from now), made in memory. Empty texts when OpenSSL fails.
TlsIdentity SelfSignedCertificate();

class HttpServer {
public:
    explicit HttpServer(HttpHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port); false when it cannot bind.
    bool Start(std::uint16_t port = 0);
    // The same over TLS with that identity; false when it cannot bind or the identity is unusable.
    bool StartTls(const TlsIdentity& identity, std::uint16_t port = 0);
    void Stop();
    std::uint16_t Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" ("https://..." after StartTls)
    std::string BaseUrl() const;

    // "GET /update.php?..." per request, in arrival order.
    std::vector<std::string> Requests() const;
    // Requests whose path (before '?') is path.
    std::size_t Count(std::string_view path) const;

    // Percent-decodes a path or query part ("%2e" gives "."; '+' stays '+').
    static std::string Decode(std::string_view text);
    // The value of a query or form field (decoded), empty when absent.
    static std::string Field(std::string_view query, std::string_view name);

private:
    void AcceptLoop();
    void Serve(int fd);
    bool WaitStop(int ms);

    HttpHandler m_Handler;
    void* m_Tls = nullptr;  // the OpenSSL context (SSL_CTX) after StartTls
    int m_Listen = -1;
    std::uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Acceptor;
    mutable std::mutex m_Mutex;  // connections, log
    std::condition_variable m_Wake;
    std::vector<std::thread> m_Connections;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Paths;
};

}  // namespace testserver
