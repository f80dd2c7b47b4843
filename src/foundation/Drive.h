// Drive: the start component. It sets the client up, checks for and applies a hot update of the
// assets, has the tables decoded and asks for the login screen.
//
// Waking: starts the usage statistics (key and channel), keeps its object across scene loads, sets
// the frame-rate target 30 and keeps the screen awake, and adds to its object the asset loader
// (installed as LoadManager's loader) and the host bridge (PlatformUtils), and the log mirror
// (OutLog) when GlobalData::OutLog or OutLogScreen is set.
// Starting: asks the update-check endpoint (GET "update.php?channel=&plaform=&version=", every
// value URL-encoded, 10 s) whether this version may run. "ver" = "invalid" asks the host to show its
// new-version notice ("showNewVerTip") and stops there; any other answer, or none, goes on with
// InitGame().
// InitGame(): on the first start of an application version, unpacks the packaged
// "Assetbundle.zip" into "Res" and copies the packaged lists beside it; on later starts downloads
// the server's version file, and when it is newer, its checksum list, then every file whose MD5
// changed, and unpacks the downloaded "Assetbundle.zip". Then the tables are decoded (one table per
// frame) and the login screen is asked for once; when it is up, the update screen and this
// component are destroyed.
//
// Safety of an update: files are downloaded into the staging folder ("Download/Files/<name>", apart
// from the staged lists), each is checked against its listed MD5, archives are unpacked into
// "Download/Unpack" and moved into "Res" only when complete, and the live version file and
// checksum list are replaced last, after all of that succeeded (or at once when nothing changed). A
// failure anywhere (download, MD5, a wrong password, a damaged archive, an unreadable or malformed
// list) is logged once, shown on the update screen, and the start-up goes on with the assets at hand;
// the old lists make the next start try again.
//
// The steps are a state machine (VersionState) advanced once per rendered frame under m_StateLock,
// which the downloader's worker thread also takes when it reports. The lock is recursive because a
// step may start work whose completion, arriving inside the call, sets the state again.
//
// Thread: main thread, except the downloader's events (worker thread). Lifetime: placed in the
// start scene; destroyed once the login screen is up; destruction cancels a running download and
// waits for its worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"

#include "foundation/MD5Utils.h"

namespace platform::http {
class Downloader;
class HttpClient;
struct HttpResponse;
}  // namespace platform::http

enum class VersionState : std::int32_t {
    DownloadVersion = 0,
    CheckVersion = 1,
    DownloadMD5 = 2,
    CheckMD5 = 3,
    DownloadUpdate = 4,
    UncompressUpdate = 5,
    InitGame = 6,
    Finish = 7,
    Test = 8,
    Wait = 9,
};

// The state's name ("CheckVersion", ...), for logs.
const char* VersionStateName(VersionState state);

class Drive : public engine::Component {
public:
    // What the build settings give, replaceable by tests (before the component wakes).
    struct Settings {
        std::string UpdateUrl;        // the update-check endpoint (…/update.php)
        std::string ArchivePassword;  // of the packaged and the downloaded archive; never logged
        std::string StatsAppKey;      // never logged
        std::chrono::milliseconds UpdateTimeout{10000};
        platform::http::HttpClient* Http = nullptr;  // the process-wide client when null
    };
    static Settings& Config();
    // Back to the build settings (tests).
    static void ResetConfig();

    Drive();
    ~Drive() override;

    // The start-up path after the update check (main thread).
    void InitGame();

    VersionState State() const;
    // Whether the login screen has been asked for.
    bool LoginRequested() const { return m_LoginRequested; }
    // Whether the start-up stopped because this version may not run.
    bool Stopped() const { return m_Stopped; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnUpdateCheck(const platform::http::HttpResponse& reply);
    void CheckAndUpdate();
    void SetState(VersionState state);
    // Logs why, shows shown, and goes on to the tables with the assets at hand.
    void GiveUp(const std::string& why, const std::string& shown);
    void Download(std::vector<std::pair<std::string, std::string>> urlAndLocal);
    void CheckVersion();
    void CheckMD5();
    void UncompressUpdate();
    // Unpacks archive into Download/Unpack one entry per frame, then moves it into Res; done(ok, why).
    void Unpack(const std::string& archive, bool logProgress, std::function<void(bool, std::string)> done);
    void InstallLists();
    void DecodeTables();
    void RequestLogin();

    mutable std::recursive_mutex m_StateLock;
    VersionState m_VersionState = VersionState::DownloadVersion;
    std::string m_Notice;  // what went wrong, shown with the last phase
    std::unique_ptr<platform::http::Downloader> downloader;
    std::vector<std::string> m_DownloadList;
    MD5Dic m_StagingList;
    std::string m_DownloadVersionUrl;
    std::string m_DownloadMd5Url;
    std::string m_SaveVersionUrl;
    std::string m_SaveMd5Url;
    std::atomic<bool> m_CountFiles{false};
    std::atomic<std::size_t> m_FileIndex{0};
    std::atomic<std::size_t> m_FileCount{0};
    bool m_LoginRequested = false;
    bool m_Stopped = false;
};
