#include "HttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 1024 * 1024;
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
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t s1 = line.find(' ');
    const std::size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    if (s1 == std::string_view::npos || s2 == std::string_view::npos)
        return false;
    out.method = std::string(line.substr(0, s1));
    out.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    if (out.target.empty() || out.target.front() != '/')
        return false;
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
        out.headers[Lower(std::string(header.substr(0, colon)))] = Trim(header.substr(colon + 1));
    }
    return true;
}

}  // namespace

HttpServer::HttpServer(HttpHandler handler) : m_Handler(std::move(handler)) {}

HttpServer::~HttpServer() {
    Stop();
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
    socklen_t length = sizeof address;
    ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Stop.store(false);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void HttpServer::Stop() {
    m_Stop.store(true);
    m_Wake.notify_all();
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_Mutex);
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
    return "http://127.0.0.1:" + std::to_string(m_Port);
}

std::vector<std::string> HttpServer::Requests() const {
    std::lock_guard lock(m_Mutex);
    return m_Log;
}

std::size_t HttpServer::Count(std::string_view path) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<std::size_t>(std::count(m_Paths.begin(), m_Paths.end(), path));
}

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

std::string HttpServer::Field(std::string_view query, std::string_view name) {
    std::size_t pos = 0;
    while (pos <= query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(pos, end - pos);
        const std::size_t eq = pair.find('=');
        if (Decode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
        pos = end + 1;
    }
    return {};
}

bool HttpServer::WaitStop(int ms) {
    std::unique_lock lock(m_Mutex);
    return m_Wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Stop.load(); });
}

void HttpServer::AcceptLoop() {
    while (!m_Stop.load()) {
        pollfd pfd{m_Listen, POLLIN, 0};
        if (::poll(&pfd, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_Mutex);
        m_Connections.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

void HttpServer::Serve(int fd) {
    // Reads until the head is complete, then the body.
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    HttpRequestSeen request;
    bool bad = false;
    int idle = 0;
    char buffer[16 * 1024];
    while (!m_Stop.load()) {
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength)
            break;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, kPollMs);
        if (ready == 0) {
            idle += kPollMs;
            if (idle >= kIdleMs)
                return;
            continue;
        }
        const ssize_t got = ready > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : -1;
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
            if (headEnd > kMaxHead || !ParseHead(std::string_view(data).substr(0, headEnd + 2), request)) {
                bad = true;
                break;
            }
            if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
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
        request.body = data.substr(headEnd + 4, bodyLength);
        {
            std::lock_guard lock(m_Mutex);
            m_Log.push_back(request.method + " " + request.target);
            m_Paths.push_back(request.path);
        }
        reply = m_Handler ? m_Handler(request) : HttpReply{404, "text/plain", "no handler"};
    }
    if (reply.delayMs > 0 && WaitStop(reply.delayMs))
        return;
    if (reply.dropConnection)
        return;
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    std::size_t sent = 0;
    while (sent < out.size() && !m_Stop.load()) {
        pollfd pfd{fd, POLLOUT, 0};
        if (::poll(&pfd, 1, kPollMs) <= 0)
            continue;
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace testserver
