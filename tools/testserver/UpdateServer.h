// The HTTP side of the loopback server: the update check, the asset server and the receipt check,
// on 127.0.0.1, playing the server's side by a small script.
//
//   GET  /update.php?channel=&plaform=&version=   {"ver":"ok"} (script: "invalid", another status)
//   GET  /Asset/<name>                            the file <name> of the published asset folder
//                                                 (script: a file served damaged, a file missing)
//   POST /quibbo/apple/verifyreceipt.php          "0" (verified); the receipt is never logged; with
//                                                 AcceptOnlyReceipt, "21002" for any other form
//
// A name that is not a safe relative path is answered 404 without touching the disk.
//
// Thread: Start and Stop from the controlling thread; the script setters from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

class HttpServer;
struct TlsIdentity;
struct HttpReply;
struct HttpRequestSeen;

class UpdateServer {
public:
    // Serves assetFolder (may be empty: every asset is missing) under /Asset/.
    explicit UpdateServer(std::string assetFolder = {});
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    bool Start(std::uint16_t port = 0);
    // The same over HTTPS with that identity (HttpServer::StartTls).
    bool StartTls(const TlsIdentity& identity, std::uint16_t port = 0);
    void Stop();
    std::uint16_t Port() const;
    // "http://127.0.0.1:<port>/update.php" and "http://127.0.0.1:<port>/Asset".
    std::string UpdateUrl() const;
    std::string AssetUrl() const;
    // "<http or https>://127.0.0.1:<port>/quibbo/apple/verifyreceipt.php"
    std::string ReceiptUrl() const;

    // --- the script ---
    // Serves another asset folder from now on (a newer version published).
    void PublishFolder(std::string folder);
    // The update check's "ver" ("ok" at first; "invalid" tells the client to stop).
    void SetUpdateAnswer(std::string ver);
    // The update check's status (200 at first); another status answers with no JSON.
    void SetUpdateStatus(int status);
    // Serves the asset name with some bytes flipped (its listed MD5 then no longer matches).
    void DamageFile(std::string name);
    // Answers 404 for the asset name.
    void MissingFile(std::string name);
    // The receipt check's reply body ("0" at first).
    void SetReceiptAnswer(std::string body);
    // From now on only this form verifies: content type "application/x-www-form-urlencoded", the
    // field uid and the field receipt (decoded) exactly as given; any other form is answered "21002".
    void AcceptOnlyReceipt(std::string uid, std::string receipt);
    // Back to the first script (the published folder stays).
    void ClearFaults();

    // Requests whose path is path ("/update.php", "/Asset/MD5File.json", ...).
    std::size_t Count(std::string_view path) const;
    std::vector<std::string> Requests() const;

private:
    HttpReply Answer(const HttpRequestSeen& request);

    struct Script;
    std::unique_ptr<Script> m_Script;
    std::unique_ptr<HttpServer> m_Http;
};

}  // namespace testserver
