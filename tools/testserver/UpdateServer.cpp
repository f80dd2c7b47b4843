/*
 * Plays the update check, the asset downloads and the receipt check over one HttpServer. Each
 * request reaches Answer, which picks the reply from the shared Script. The setters change that
 * Script under its lock, and Answer holds the same lock, so a request sees a change either whole
 * or not at all. Start or StartTls has to come first for the URLs to carry a bound port.
 */
#include "UpdateServer.h"

#include <fstream>
#include <mutex>
#include <optional>

#include "engine/core/SafePath.h"

#include "HttpServer.h"

namespace testserver {

// Everything Answer decides by. All of it is read and written under lock, apart from the first
// folder, which the constructor sets before the server is started.
struct UpdateServer::Script {
    std::mutex lock;
    std::string folder;
    std::string ver = "ok";
    int status = 200;
    std::set<std::string> damaged;
    std::set<std::string> missing;
    std::string receipt = "0";
    std::optional<std::string> validReceipt;  // the only receipt the check accepts, when set
    // Compared only while validReceipt is set, which is why ClearFaults can leave an old value
    // here.
    std::string validUid;
};

// The handler captures this, so the object must stay at its address. m_Script is declared before
// m_Http in the class and so is built before it and destroyed after it.
UpdateServer::UpdateServer(std::string assetFolder)
    : m_Script(std::make_unique<Script>()),
      m_Http(
          std::make_unique<HttpServer>([this](const HttpRequestSeen& request) { return Answer(request); })) {
    m_Script->folder = std::move(assetFolder);
}

// Stops the HTTP side while the Script its handler reads still exists.
UpdateServer::~UpdateServer() {
    Stop();
}

bool UpdateServer::Start(std::uint16_t port) {
    return m_Http->Start(port);
}

bool UpdateServer::StartTls(const TlsIdentity& identity, std::uint16_t port) {
    return m_Http->StartTls(identity, port);
}

std::string UpdateServer::ReceiptUrl() const {
    return m_Http->BaseUrl() + "/quibbo/apple/verifyreceipt.php";
}

void UpdateServer::AcceptOnlyReceipt(std::string uid, std::string receipt) {
    std::lock_guard guard(m_Script->lock);
    m_Script->validUid = std::move(uid);
    m_Script->validReceipt = std::move(receipt);
}

void UpdateServer::Stop() {
    m_Http->Stop();
}

std::uint16_t UpdateServer::Port() const {
    return m_Http->Port();
}

std::string UpdateServer::UpdateUrl() const {
    return m_Http->BaseUrl() + "/update.php";
}

std::string UpdateServer::AssetUrl() const {
    return m_Http->BaseUrl() + "/Asset";
}

void UpdateServer::PublishFolder(std::string folder) {
    std::lock_guard guard(m_Script->lock);
    m_Script->folder = std::move(folder);
}

void UpdateServer::SetUpdateAnswer(std::string ver) {
    std::lock_guard guard(m_Script->lock);
    m_Script->ver = std::move(ver);
}

void UpdateServer::SetUpdateStatus(int status) {
    std::lock_guard guard(m_Script->lock);
    m_Script->status = status;
}

void UpdateServer::DamageFile(std::string name) {
    std::lock_guard guard(m_Script->lock);
    m_Script->damaged.insert(std::move(name));
}

void UpdateServer::MissingFile(std::string name) {
    std::lock_guard guard(m_Script->lock);
    m_Script->missing.insert(std::move(name));
}

void UpdateServer::SetReceiptAnswer(std::string body) {
    std::lock_guard guard(m_Script->lock);
    m_Script->receipt = std::move(body);
}

void UpdateServer::ClearFaults() {
    std::lock_guard guard(m_Script->lock);
    m_Script->ver = "ok";
    m_Script->status = 200;
    m_Script->damaged.clear();
    m_Script->missing.clear();
    m_Script->receipt = "0";
    m_Script->validReceipt.reset();
}

std::size_t UpdateServer::Count(std::string_view path) const {
    return m_Http->Count(path);
}

std::vector<std::string> UpdateServer::Requests() const {
    return m_Http->Requests();
}

// The lock is held for the whole answer, file read included, so a setter called meanwhile waits
// until the reply is built.
HttpReply UpdateServer::Answer(const HttpRequestSeen& request) {
    std::lock_guard guard(m_Script->lock);
    if (request.path == "/update.php") {
        if (m_Script->status != 200)
            return {m_Script->status, "text/plain", "update check unavailable"};
        return {200, "application/json", "{\"ver\":\"" + m_Script->ver + "\"}"};
    }
    if (request.path == "/quibbo/apple/verifyreceipt.php" && request.method == "POST") {
        // Without validReceipt every POST gets the scripted body. The count test comes before
        // at(), which would throw for a request with no content type.
        if (m_Script->validReceipt &&
            (request.headers.count("content-type") == 0 ||
             request.headers.at("content-type") != "application/x-www-form-urlencoded" ||
             HttpServer::Field(request.body, "receipt") != *m_Script->validReceipt ||
             HttpServer::Field(request.body, "uid") != m_Script->validUid))
            return {200, "text/plain", "21002"};  // the store's "malformed receipt"
        return {200, "text/plain", m_Script->receipt};
    }
    constexpr std::string_view kAsset = "/Asset/";
    if (request.path.rfind(kAsset, 0) == 0) {
        const std::string name = HttpServer::Decode(std::string_view(request.path).substr(kAsset.size()));
        // The name is tested after decoding, because the decoded string is the one joined to the
        // folder below.
        if (!engine::IsSafeEntryName(name) || m_Script->folder.empty() || m_Script->missing.count(name))
            return {404, "text/plain", "no such asset"};
        std::ifstream in(m_Script->folder + "/" + name, std::ios::binary);
        if (!in)
            return {404, "text/plain", "no such asset"};
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (m_Script->damaged.count(name)) {
            // Flips up to 64 bytes from the middle on and keeps the length. With 200 bytes it
            // changes 100 to 163, with 10 bytes 5 to 9, and an empty file stays as it is. XOR with
            // a nonzero value changes each byte it touches.
            for (std::size_t i = bytes.size() / 2; i < bytes.size() && i < bytes.size() / 2 + 64; ++i)
                bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        }
        return {200, "application/octet-stream", std::move(bytes)};
    }
    return {404, "text/plain", "not found"};
}

}  // namespace testserver
