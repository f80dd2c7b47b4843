#include "HttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

// A request whose head or announced body goes over these limits is answered with 400 and never
// reaches the handler.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 1024 * 1024;
// The longest single wait in the poll loops, and so about how long they take to notice m_Stop.
constexpr int kPollMs = 50;
constexpr int kIdleMs = 10000;  // a client that sends nothing for this long is dropped

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Goes through unsigned char because std::tolower is undefined for negative values, which a plain
// char above 127 may be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// Parses the head (request line and headers); false when malformed.
bool ParseHead(std::string_view head, HttpRequestSeen& out) {
    // Serve passes the head with the line break of its last line but without the blank line, so
    // each line here ends in "\r\n".
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t s1 = line.find(' ');
    const std::size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    if (s1 == std::string_view::npos || s2 == std::string_view::npos)
        return false;
    out.method = std::string(line.substr(0, s1));
    out.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    // Only targets that are a path are accepted; a full URL or "*" counts as malformed.
    if (out.target.empty() || out.target.front() != '/')
        return false;
    // The target "/v?x=1" gives the path "/v" and the query "x=1". Both stay percent-encoded;
    // Decode and Field are there for the handler to use.
    const std::size_t q = out.target.find('?');
    out.path = out.target.substr(0, q);
    out.query = q == std::string::npos ? std::string() : out.target.substr(q + 1);
    std::size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string_view::npos)
            end = head.size();
        const std::string_view header = head.substr(pos, end - pos);
        pos = end + 2;
        if (header.empty())
            break;
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos)
            return false;
        // Names are stored in lower case, so "Content-Length" and "content-length" are the same
        // key. When a header is repeated, the last value wins.
        out.headers[Lower(std::string(header.substr(0, colon)))] = Trim(header.substr(colon + 1));
    }
    return true;
}

// One connection's byte stream: the socket itself, or TLS over it.
class Stream {
public:
    // Takes over `ssl` (null for plain HTTP) and frees it, but not the descriptor, which the
    // connection thread closes after Serve returns.
    Stream(int fd, SSL* ssl) : m_Fd(fd), m_Ssl(ssl) {}
    ~Stream() {
        if (m_Ssl != nullptr)
            SSL_free(m_Ssl);
    }
    // Ends the stream after the reply (TLS: its close alert).
    void Finish() {
        // Sends the close alert without waiting for the client's own. Serve gets here only when no
        // write has failed, as OpenSSL forbids a shutdown after a fatal error.
        if (m_Ssl != nullptr)
            SSL_shutdown(m_Ssl);
    }
    // A copy would free the same SSL object twice.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Bytes already read by TLS and waiting (poll does not see them).
    bool Buffered() const { return m_Ssl != nullptr && SSL_pending(m_Ssl) > 0; }
    ssize_t Read(char* buffer, std::size_t size) {
        if (m_Ssl == nullptr)
            return ::recv(m_Fd, buffer, size, 0);
        // SSL_read takes an int, hence the cap on the size. Failure and end of stream both become
        // -1; the plain path gives 0 at the end, and Serve treats the two alike.
        const int n = SSL_read(m_Ssl, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
        return n > 0 ? n : -1;
    }
    ssize_t Write(const char* data, std::size_t size) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the process.
        if (m_Ssl == nullptr)
            return ::send(m_Fd, data, size, MSG_NOSIGNAL);
        const int n = SSL_write(m_Ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
        return n > 0 ? n : -1;
    }

private:
    int m_Fd;
    SSL* m_Ssl;
};

}  // namespace

// Makes a fresh P-256 key and a certificate signed with it, and returns both as PEM. On failure
// both strings stay empty, and StartTls then returns false.
TlsIdentity SelfSignedCertificate() {
    TlsIdentity identity;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key != nullptr && cert != nullptr;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
        // Valid from one minute ago, which allows for a small clock difference, until a day from
        // now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        // The field counts from zero, so 2 means X.509 version 3, the version that allows
        // extensions.
        X509_set_version(cert, 2);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509_set_pubkey(cert, key);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // Clients check the host against the alternative names, so the address that BaseUrl uses
        // must be among them. CA:TRUE lets a client load the certificate as its own root.
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            ok = ok && ext != nullptr && X509_add_ext(cert, ext, -1) == 1;
            // X509_add_ext stores a copy, so the extension is freed here in any case; freeing null
            // does nothing.
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers all the fields set above.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO* certBio = BIO_new(BIO_s_mem());
        BIO* keyBio = BIO_new(BIO_s_mem());
        // Both parts must be written before either is stored, so the identity is never half
        // filled.
        if (PEM_write_bio_X509(certBio, cert) == 1 &&
            PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
            char* data = nullptr;
            long size = BIO_get_mem_data(certBio, &data);
            // The memory behind `data` belongs to the BIO, so it is copied before the BIO is
            // freed.
            identity.certificatePem.assign(data, static_cast<std::size_t>(size));
            size = BIO_get_mem_data(keyBio, &data);
            identity.privateKeyPem.assign(data, static_cast<std::size_t>(size));
        }
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return identity;
}

HttpServer::HttpServer(HttpHandler handler) : m_Handler(std::move(handler)) {}

HttpServer::~HttpServer() {
    // The connection threads create their SSL objects from m_Tls, so they must be joined before it
    // is freed.
    Stop();
    SSL_CTX_free(static_cast<SSL_CTX*>(m_Tls));
}

// Loads the identity into a new context and starts the server with it. A bad PEM text, or a key
// that does not match the certificate, returns false and leaves the earlier m_Tls in place.
bool HttpServer::StartTls(const TlsIdentity& identity, std::uint16_t port) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr)
        return false;
    BIO* certBio =
        BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
    BIO* keyBio =
        BIO_new_mem_buf(identity.privateKeyPem.data(), static_cast<int>(identity.privateKeyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool ok = cert != nullptr && key != nullptr && SSL_CTX_use_certificate(ctx, cert) == 1 &&
                    SSL_CTX_use_PrivateKey(ctx, key) == 1 && SSL_CTX_check_private_key(ctx) == 1;
    // The context holds its own references by now, so the local ones are dropped on success and on
    // failure.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!ok) {
        SSL_CTX_free(ctx);
        return false;
    }
    SSL_CTX_free(static_cast<SSL_CTX*>(m_Tls));
    m_Tls = ctx;
    return Start(port);
}

bool HttpServer::Start(std::uint16_t port) {
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0)
        return false;
    int yes = 1;
    ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_Listen, 64) != 0) {
        ::close(m_Listen);
        m_Listen = -1;
        return false;
    }
    // Reads the port back, since binding port 0 lets the system choose one.
    socklen_t length = sizeof address;
    ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    // Cleared before the thread starts, so a server can be started again after Stop; a flag still
    // set would end AcceptLoop at once.
    m_Stop.store(false);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

// Ends all threads and closes the listening socket; calling it twice does no harm. It must not be
// called from a handler, since that thread would then try to join itself.
void HttpServer::Stop() {
    m_Stop.store(true);
    m_Wake.notify_all();
    // The acceptor goes first: once it has ended, no new connection thread can be added to the
    // list.
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_Mutex);
        // The threads are moved out under the lock and joined without it, because Serve takes
        // m_Mutex for the log and joining while holding it could deadlock.
        connections.swap(m_Connections);
    }
    for (auto& connection : connections)
        connection.join();
    if (m_Listen >= 0) {
        ::close(m_Listen);
        m_Listen = -1;
    }
}

std::string HttpServer::BaseUrl() const {
    return std::string(m_Tls != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port);
}

std::vector<std::string> HttpServer::Requests() const {
    std::lock_guard lock(m_Mutex);
    return m_Log;
}

// Compares with the path alone, so "/v?x=1" and "/v?x=2" both count for "/v".
std::size_t HttpServer::Count(std::string_view path) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<std::size_t>(std::count(m_Paths.begin(), m_Paths.end(), path));
}

// Replaces each "%XX" with its byte, so "a%2Fb" becomes "a/b". A '%' without two hex digits after
// it is kept as it is, and '+' is not turned into a space.
std::string HttpServer::Decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Returns the decoded value of the first field with this name. A missing field and one without a
// value both give an empty text, so a caller cannot tell them apart.
std::string HttpServer::Field(std::string_view query, std::string_view name) {
    std::size_t pos = 0;
    while (pos <= query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(pos, end - pos);
        const std::size_t eq = pair.find('=');
        // The name is decoded before it is compared, and the pair is cut at its first '=', so
        // "b=x=y" gives "x=y" for "b".
        if (Decode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
        pos = end + 1;
    }
    return {};
}

// Waits up to `ms` and returns true when the server is stopping, false when the time has passed.
bool HttpServer::WaitStop(int ms) {
    std::unique_lock lock(m_Mutex);
    return m_Wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Stop.load(); });
}

void HttpServer::AcceptLoop() {
    while (!m_Stop.load()) {
        pollfd pfd{m_Listen, POLLIN, 0};
        // The time-out brings the loop back to its m_Stop check even when no client connects.
        if (::poll(&pfd, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_Mutex);
        m_Connections.emplace_back([this, fd] {
            // Serve has many early returns; closing the descriptor here covers them all, and only
            // after the Stream inside Serve has freed its SSL object.
            Serve(fd);
            ::close(fd);
        });
    }
}

void HttpServer::Serve(int fd) {
    SSL* ssl = nullptr;
    if (m_Tls != nullptr) {
        // The handshake on the blocking socket, bounded by a receive time-out.
        timeval limit{kIdleMs / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ssl = SSL_new(static_cast<SSL_CTX*>(m_Tls));
        if (ssl == nullptr)
            return;
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            // OpenSSL keeps its errors in a queue per thread, and a stale entry could be mistaken
            // for the result of a later call.
            ERR_clear_error();
            SSL_free(ssl);
            return;  // not a TLS client, or one that refused the certificate
        }
    }
    Stream stream(fd, ssl);
    // Reads until the head is complete, then the body.
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    HttpRequestSeen request;
    bool bad = false;
    int idle = 0;
    char buffer[16 * 1024];
    while (!m_Stop.load()) {
        // The 4 is the blank line's "\r\n\r\n". For "GET / HTTP/1.1" and a blank line headEnd is
        // 14, so 18 bytes complete a request without a body.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength)
            break;
        pollfd pfd{fd, POLLIN, 0};
        // Data that TLS has already decrypted does not make the socket readable, so polling for it
        // would wait in vain.
        const int ready = stream.Buffered() ? 1 : ::poll(&pfd, 1, kPollMs);
        if (ready == 0) {
            // Only silence in a row counts: 200 empty polls of 50 ms reach the limit, and any
            // received data sets the count back to 0.
            idle += kPollMs;
            if (idle >= kIdleMs)
                return;
            continue;
        }
        const ssize_t got = ready > 0 ? stream.Read(buffer, sizeof buffer) : -1;
        // The client closed or the read failed before the request was complete: no reply is sent
        // and nothing is logged.
        if (got <= 0)
            return;
        idle = 0;
        data.append(buffer, static_cast<std::size_t>(got));
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                if (data.size() > kMaxHead) {
                    bad = true;
                    break;
                }
                continue;
            }
            // The limit is checked again because the end of the head may arrive in the same read
            // that passes it. The + 2 keeps the line break of the last header line.
            if (headEnd > kMaxHead || !ParseHead(std::string_view(data).substr(0, headEnd + 2), request)) {
                bad = true;
                break;
            }
            if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
                // Text that is not a number gives 0, and a number too large for the type gives the
                // maximum, which the limit below refuses. Without this header the body is taken as
                // empty.
                bodyLength = static_cast<std::size_t>(std::strtoull(it->second.c_str(), nullptr, 10));
                if (bodyLength > kMaxBody) {
                    bad = true;
                    break;
                }
            }
        }
    }
    if (m_Stop.load())
        return;
    HttpReply reply;
    if (bad) {
        reply.status = 400;
        reply.body = "bad request";
    } else {
        // Bytes after the announced length are ignored.
        request.body = data.substr(headEnd + 4, bodyLength);
        {
            std::lock_guard lock(m_Mutex);
            // Logged before the handler runs, so requests that are then delayed or dropped are
            // counted too.
            m_Log.push_back(request.method + " " + request.target);
            m_Paths.push_back(request.path);
        }
        // Called without the lock, so a handler may use Requests and Count. Handlers of different
        // connections can run at the same time and must guard any state they share.
        reply = m_Handler ? m_Handler(request) : HttpReply{404, "text/plain", "no handler"};
    }
    // The delay comes before the drop, so a reply can also stand for a server that hangs and then
    // closes the connection without an answer.
    if (reply.delayMs > 0 && WaitStop(reply.delayMs))
        return;
    if (reply.dropConnection)
        return;
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    // Announces the end of the connection, since Serve handles a single request and then returns.
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    std::size_t sent = 0;
    while (sent < out.size() && !m_Stop.load()) {
        pollfd pfd{fd, POLLOUT, 0};
        if (::poll(&pfd, 1, kPollMs) <= 0)
            continue;
        const ssize_t n = stream.Write(out.data() + sent, out.size() - sent);
        if (n <= 0)
            return;
        // A write may take only part of the data; the next round goes on from there.
        sent += static_cast<std::size_t>(n);
    }
    // The TLS close alert has to go out before the write side of the socket is shut, which is what
    // tells the client that the reply is over.
    stream.Finish();
    ::shutdown(fd, SHUT_WR);
}

}  // namespace testserver
