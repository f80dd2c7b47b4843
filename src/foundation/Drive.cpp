/*
 * Takes the game from launch to the login screen: it asks the update server whether this version
 * may run, unpacks the packaged assets or updates them, decodes the tables and requests the login.
 * Update() steps a state machine once per frame; the download states and Wait do nothing there and
 * are moved on by downloader events or task callbacks. Those events may run on the downloader's
 * worker, so m_StateLock guards the state and the file counters are atomics. A failed download,
 * comparison or unpack goes through GiveUp(), which carries on with the assets already on disk.
 */
#include "foundation/Drive.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "platform/http/Downloader.h"
#include "platform/http/HttpClient.h"
#include "platform/http/UrlEncode.h"
#include "platform/stats/Statistics.h"
#include "platform/zip/ZipExtractor.h"

#include "foundation/AssetsPath.h"
#include "foundation/DataService.h"
#include "foundation/FileManager.h"
#include "foundation/GlobalData.h"
#include "foundation/LoadAssetBundles.h"
#include "foundation/LoadManager.h"
#include "foundation/OutLog.h"
#include "foundation/PlatformUtils.h"
#include "foundation/ScreenService.h"
#include "foundation/UpdateUI.h"
#include "foundation/Utils.h"
#include "settings/BuildSettings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChecking = "检测更新...";
constexpr const char* kFirstStart = "第一次启动，正在解压文件";
constexpr const char* kDownloading = "正在下载更新";
constexpr const char* kUnpacking = "下载完成，正在解压";
constexpr const char* kLoading = "更新完成，正在加载游戏";
// Names both the packaged file under OrginResPath() and the entry looked for in an update's
// download list.
constexpr const char* kArchive = "Assetbundle.zip";
constexpr const char* kTableBundle = "Json";
constexpr const char* kTableFile = "Json/config.dat.bytes";

// Moves every file below from into the same place below to (replacing), then removes from.
bool MoveTree(const fs::path& from, const fs::path& to, std::string* why) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // The path relative to the source folder keeps the layout: from/Json/a goes to to/Json/a.
        const fs::path target = to / fs::relative(it->path(), from, ec);
        // rename does not create folders, so the parent must exist first. Its error code is
        // overwritten by the rename, where a missing folder shows up as a failure anyway.
        fs::create_directories(target.parent_path(), ec);
        fs::rename(it->path(), target, ec);
        if (ec) {
            *why = fmt::format("cannot move {} into place: {}", target.string(), ec.message());
            return false;
        }
    }
    // Reached with an error when the walk itself could not start or continue; the loop ends on it
    // without throwing.
    if (ec) {
        *why = "cannot read the unpacked files: " + ec.message();
        return false;
    }
    // A failed removal is ignored, since the files are in place by now and Unpack() clears its
    // folder before each use.
    fs::remove_all(from, ec);
    return true;
}

}  // namespace

const char* VersionStateName(VersionState state) {
    switch (state) {
        case VersionState::DownloadVersion:
            return "DownloadVersion";
        case VersionState::CheckVersion:
            return "CheckVersion";
        case VersionState::DownloadMD5:
            return "DownloadMD5";
        case VersionState::CheckMD5:
            return "CheckMD5";
        case VersionState::DownloadUpdate:
            return "DownloadUpdate";
        case VersionState::UncompressUpdate:
            return "UncompressUpdate";
        case VersionState::InitGame:
            return "InitGame";
        case VersionState::Finish:
            return "Finish";
        case VersionState::Test:
            return "Test";
        case VersionState::Wait:
            return "Wait";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new state is not named here.
    return "?";
}

// Returns a reference to the one shared object, so changes made through it are seen by later reads
// until ResetConfig().
Drive::Settings& Drive::Config() {
    static Settings settings = [] {
        Settings s;
        s.UpdateUrl = settings::kUpdateUrl;
        s.ArchivePassword = settings::kArchivePassword;
        s.StatsAppKey = settings::kStatsAppKey;
        return s;
    }();
    return settings;
}

void Drive::ResetConfig() {
    Settings& s = Config();
    // Assigning a fresh Settings also puts fields not set below, such as Http and UpdateTimeout,
    // back to their defaults; references from Config() stay valid.
    s = Settings{};
    s.UpdateUrl = settings::kUpdateUrl;
    s.ArchivePassword = settings::kArchivePassword;
    s.StatsAppKey = settings::kStatsAppKey;
}

Drive::Drive() {
    platform::http::DownloadEvents events;
    events.OnFileStarted = [this](std::size_t index, std::size_t count) {
        m_FileIndex.store(index);
        m_FileCount.store(count);
        // m_CountFiles is true only while the changed files of an update are fetched, so the
        // version and checksum lists do not appear as a file count.
        if (m_CountFiles.load())
            UpdateUI::SetFileCount(static_cast<int>(index), static_cast<int>(count));
    };
    events.OnProgress = [this](double percent) {
        if (!m_CountFiles.load())
            return;  // the two small lists belong to the check's phase
        const double count = static_cast<double>(std::max<std::size_t>(1, m_FileCount.load()));
        // Overall fraction across files: with index 1 of 4 at 50 percent it is (1 + 0.5) / 4 =
        // 0.375. The max with 1 keeps a count of zero from dividing by zero.
        UpdateUI::SetProgress(
            static_cast<float>((static_cast<double>(m_FileIndex.load()) + percent / 100.0) / count));
    };
    events.OnFileDone = [this](std::size_t index, std::size_t count) {
        if (m_CountFiles.load())
            UpdateUI::SetFileCount(static_cast<int>(index + 1), static_cast<int>(count));
        // Set for the small lists too: file 0 of 1 gives 1.0, file 0 of 4 gives 0.25.
        UpdateUI::SetProgress(static_cast<float>(index + 1) /
                              static_cast<float>(std::max<std::size_t>(1, count)));
    };
    events.OnFileFailed = [this](const platform::http::DownloadItem& item, const std::string& error) {
        // Held from the state test to the end of GiveUp(), so the main thread cannot move the
        // state in between. GiveUp() and SetState() lock again on the same thread, so the mutex
        // has to be recursive.
        std::lock_guard lock(m_StateLock);
        const VersionState state = m_VersionState;
        if (state != VersionState::DownloadVersion && state != VersionState::DownloadMD5 &&
            state != VersionState::DownloadUpdate) {
            return;  // the update was given up already
        }
        GiveUp(fmt::format("start-up: download of {} failed: {}; the update is given up for this run",
                           item.Url, error),
               "下载失败，使用现有资源");
    };
    events.OnCompleted = [this] {
        std::lock_guard lock(m_StateLock);
        // The state tells which download has ended. Only the state is changed here; the work of
        // the next step runs from CheckAndUpdate() on a later frame. If the update was given up
        // meanwhile, the completion falls to the default and is ignored.
        switch (m_VersionState) {
            case VersionState::DownloadVersion:
                SetState(VersionState::CheckVersion);
                break;
            case VersionState::DownloadMD5:
                SetState(VersionState::CheckMD5);
                break;
            case VersionState::DownloadUpdate:
                SetState(VersionState::UncompressUpdate);
                break;
            default:
                break;
        }
    };
    downloader = std::make_unique<platform::http::Downloader>(std::move(events));
}

Drive::~Drive() {
    downloader.reset();  // joins the worker before the members its events touch go away
}

VersionState Drive::State() const {
    std::lock_guard lock(m_StateLock);
    return m_VersionState;
}

void Drive::SetState(VersionState state) {
    std::lock_guard lock(m_StateLock);
    // Logs real changes only, and leaves out Wait because it marks a pause between steps.
    if (m_VersionState != state && state != VersionState::Wait)
        engine::Log::Info(fmt::format("start-up: {}", VersionStateName(state)));
    m_VersionState = state;
}

void Drive::GiveUp(const std::string& why, const std::string& shown) {
    std::lock_guard lock(m_StateLock);
    engine::Log::Error(why);
    // Kept beyond this call so that the InitGame step can put it before its loading text;
    // otherwise the player would lose the reason when the next phase begins.
    m_Notice = shown;
    UpdateUI::SetShowText(shown);
    SetState(VersionState::InitGame);
}

void Drive::Awake() {
    const std::string channel = Utils::GetChannel().value_or("");
    platform::stats::Statistics::Start(Config().StatsAppKey, channel);
    platform::stats::Statistics::SetLogEnabled(true);
    // The whole object is kept across scene loads, because the loader and platform components
    // added below live on it.
    engine::Object::DontDestroyOnLoad(&GetGameObject());
    engine::Application::SetTargetFrameRate(30);
    engine::Application::SetSleepTimeout(-1);

    AssetsPath& paths = AssetsPath::Instance();
    m_DownloadVersionUrl = paths.DownLoadResPath() + "/VersionFile.json";
    m_DownloadMd5Url = paths.DownLoadResPath() + "/MD5File.json";
    m_SaveVersionUrl = paths.SaveResPath() + "/VersionFile.json";
    m_SaveMd5Url = paths.SaveResPath() + "/MD5File.json";

    if (GlobalData::OutLog || GlobalData::OutLogScreen)
        GetGameObject().AddComponent<OutLog>();
    // The loader must be set before DecodeTables() asks LoadManager for the table bundle.
    LoadManager::SetLoadAsset(GetGameObject().AddComponent<LoadAssetBundles>());
    GetGameObject().AddComponent<PlatformUtils>();
}

void Drive::Start() {
    UpdateUI::BeginPhase(kChecking);
    // A fixed mark while the request is pending; OnUpdateCheck() fills the bar when the reply
    // arrives.
    UpdateUI::SetProgress(0.3f);
    platform::http::HttpRequest request;
    request.Url = Config().UpdateUrl + "?" +
                  platform::http::BuildQuery({{"channel", PlatformUtils::CurrentPlatform()},
                                              {"plaform", engine::Application::Platform()},
                                              {"version", engine::Application::Version()}});
    request.Timeout = Config().UpdateTimeout;
    engine::Log::Info("start-up: checking whether this version may run");
    // A client put into the settings takes the place of the shared one.
    platform::http::HttpClient& http =
        Config().Http ? *Config().Http : platform::http::HttpClient::Instance();
    // The reply can arrive after this component is destroyed; the weak reference then gives null
    // and the reply is dropped.
    engine::Ref<Drive> self(this);
    http.SendToMainThread(std::move(request), [self](const platform::http::HttpResponse& reply) {
        if (Drive* drive = self.Get())
            drive->OnUpdateCheck(reply);
    });
}

void Drive::OnUpdateCheck(const platform::http::HttpResponse& reply) {
    UpdateUI::SetProgress(1.0f);
    // The check does not block start-up: an HTTP error, a failed request (negative status, reason
    // in Text) or an unusable reply still leads to InitGame(). Only a "ver" of "invalid" stops
    // here.
    if (reply.Status != 200) {
        engine::Log::Warning(
            reply.Status < 0
                ? fmt::format("start-up: the update check failed ({}); going on", reply.Text)
                : fmt::format("start-up: the update check answered HTTP {}; going on", reply.Status));
        InitGame();
        return;
    }
    engine::Log::Info("==========请求成功=========");
    // With exceptions turned off, malformed text gives a discarded value that is not an object, so
    // hasVer becomes false instead of the parse throwing.
    const nlohmann::json answer = nlohmann::json::parse(reply.Text, nullptr, false);
    const bool hasVer = answer.is_object() && answer.contains("ver") && answer["ver"].is_string();
    if (!hasVer) {
        engine::Log::Error("start-up: the update check's reply is not JSON with a text \"ver\"; going on");
        m_Notice = "检测更新失败";
        UpdateUI::SetShowText(m_Notice);
        InitGame();
        return;
    }
    if (answer["ver"].get<std::string>() == "invalid") {
        engine::Log::Warning(
            "start-up: this version may no longer run; the host shows its new-version notice");
        // Returns without InitGame(), so no unpacking, download or decoding is begun from this
        // reply.
        m_Stopped = true;
        UpdateUI::SetShowText("当前版本过旧，请安装新版本");
        PlatformUtils::CallJavaStatic("showNewVerTip");
        return;
    }
    InitGame();
}

void Drive::InitGame() {
    IDataService& storage = DataService::Get();
    const std::string running = engine::Application::Version();
    engine::Log::Info(
        fmt::format("============version:{0},Appversion{1}===========", storage.Version(), running));
    // A changed app version counts as a first start: with "1.2" stored and "1.3" running, the flag
    // goes back to 0 and the packaged assets are unpacked again below.
    if (storage.Version().empty() || storage.Version() != running) {
        storage.SetVersion(running);
        storage.SetIsFirstOpen(0);
    }
    const std::string platformName = engine::Application::Platform();
    const bool editor = platformName == "WindowsEditor" || platformName == "OSXEditor";
    AssetsPath& paths = AssetsPath::Instance();
    std::error_code ec;
    // The editor skips the packaged archive and goes straight to the server's version file,
    // whatever the flag says.
    if (editor || storage.IsFirstOpen() != 0) {
        // Still the check's phase: the bar stays where the update check left it.
        UpdateUI::SetShowText(kChecking);
        fs::remove_all(paths.DownLoadResPath(), ec);  // nothing of an earlier run is trusted
        // Set before the download starts, because OnCompleted acts on the state: a completion that
        // came first would be ignored and start-up would stay in the download state.
        SetState(VersionState::DownloadVersion);
        Download({{paths.VersionUrl(), "VersionFile.json"}});
        return;
    }
    UpdateUI::BeginPhase(kFirstStart);
    engine::Log::Info("start-up: first start of this version, unpacking the packaged assets");
    fs::create_directories(paths.SaveResPath(), ec);
    Unpack(paths.OrginResPath() + "/" + kArchive, false, [this](bool ok, const std::string& why) {
        if (!ok) {
            GiveUp("start-up: the packaged assets cannot be unpacked: " + why, "解压失败，使用现有资源");
            return;
        }
        UpdateUI::SetShowText(kChecking);
        AssetsPath& folders = AssetsPath::Instance();
        // The two lists lie beside the archive in the packaged folder, so they are copied
        // separately. A list that cannot be copied is logged and start-up goes on.
        for (const char* list : {"VersionFile.json", "MD5File.json"}) {
            std::string reason;
            const std::optional<std::string> text =
                FileManager::ReadFile(folders.OrginResPath() + "/" + list, &reason);
            if (!text || !FileManager::SaveFile(folders.SaveResPath() + "/" + list, *text, &reason))
                engine::Log::Error(fmt::format("start-up: the packaged {} is not copied: {}", list, reason));
        }
        // Leads to InitGame on the next step, so a first start does not compare versions with the
        // server; that happens from the next start on.
        SetState(VersionState::Test);
        // Marked only after the files were moved into place, so a run that ends or fails while
        // unpacking unpacks again at the next start.
        DataService::Get().SetIsFirstOpen(1);
    });
}

// Each pair is a URL and a path relative to the download folder. Callers set the matching download
// state first; if the start is refused, GiveUp() replaces that state with InitGame, which a later
// SetState() in the caller would undo.
void Drive::Download(std::vector<std::pair<std::string, std::string>> urlAndLocal) {
    std::vector<platform::http::DownloadItem> items;
    for (auto& [url, local] : urlAndLocal)
        items.push_back({std::move(url), std::move(local)});
    // The counters are reset before Start(), since the events may read them as soon as the worker
    // runs.
    m_FileIndex.store(0);
    m_FileCount.store(items.size());
    if (!downloader->Start(std::move(items), AssetsPath::Instance().DownLoadResPath()))
        GiveUp("start-up: a download is still running; the update is given up for this run",
               "下载失败，使用现有资源");
}

void Drive::Update() {
    CheckAndUpdate();
}

void Drive::CheckAndUpdate() {
    // Held for the whole step, so events from the worker that need the state wait until the step
    // has finished. The steps call SetState() and GiveUp(), which lock it again.
    std::lock_guard lock(m_StateLock);
    switch (m_VersionState) {
        case VersionState::CheckVersion:
            CheckVersion();
            break;
        case VersionState::CheckMD5:
            CheckMD5();
            break;
        case VersionState::UncompressUpdate:
            UncompressUpdate();
            break;
        case VersionState::InitGame:
            // After a failure the text joins both parts, for example "下载失败，使用现有资源，正在加载游戏".
            UpdateUI::BeginPhase(m_Notice.empty() ? std::string(kLoading) : m_Notice + "，正在加载游戏");
            // Wait comes before DecodeTables(), which may reach Finish before it returns, for
            // example when the decoding task cannot be started; setting Wait afterwards would
            // overwrite Finish and the login would not be requested.
            SetState(VersionState::Wait);
            DecodeTables();
            break;
        case VersionState::Finish:
            // Leaving Finish at once keeps the request from being repeated every frame while the
            // login screen loads.
            SetState(VersionState::Wait);
            RequestLogin();
            break;
        case VersionState::Test:
            SetState(VersionState::InitGame);
            break;
        default:
            break;  // the downloader or a running task moves the state on
    }
}

void Drive::CheckVersion() {
    std::string why;
    // Three outcomes: no value means the files could not be compared and the update is given up,
    // false means the live assets are kept, true goes on to the checksum list.
    const std::optional<bool> newer = VersionFile::IsNewer(m_DownloadVersionUrl, m_SaveVersionUrl, &why);
    if (!newer) {
        GiveUp("start-up: the version files cannot be compared: " + why, "版本文件无法读取，使用现有资源");
        return;
    }
    if (!*newer) {
        engine::Log::Info("start-up: the server's assets are not newer");
        SetState(VersionState::InitGame);
        return;
    }
    SetState(VersionState::DownloadMD5);
    Download({{AssetsPath::Instance().Md5Url(), "MD5File.json"}});
}

void Drive::CheckMD5() {
    std::string why;
    std::optional<MD5Dic> staging = MD5Utils::ReadMD5Json(m_DownloadMd5Url, &why);
    if (!staging) {
        GiveUp("start-up: the downloaded checksum list cannot be read: " + why,
               "校验文件无法读取，使用现有资源");
        return;
    }
    std::optional<MD5Dic> live = MD5Utils::ReadMD5Json(m_SaveMd5Url, &why);
    if (!live) {
        GiveUp("start-up: the live checksum list cannot be read: " + why, "校验文件无法读取，使用现有资源");
        return;
    }
    // Compares the downloaded list with the live one; the result holds the names to fetch. The
    // downloaded list is kept as a member because UncompressUpdate() checks the files against it.
    m_DownloadList = MD5Utils::GetDownloadList(*staging, *live);
    m_StagingList = std::move(*staging);
    if (m_DownloadList.empty()) {
        engine::Log::Info("start-up: a newer version with no changed file");
        // The lists are replaced even though no file changed, so the next start does not find the
        // same version newer again.
        InstallLists();
        SetState(VersionState::InitGame);
        return;
    }
    engine::Log::Info(fmt::format("start-up: downloading {} changed files", m_DownloadList.size()));
    UpdateUI::BeginPhase(kDownloading);
    UpdateUI::SetFileCount(0, static_cast<int>(m_DownloadList.size()));
    // Turned on before Download() so that the events of the first file are already counted;
    // UncompressUpdate() turns it off.
    m_CountFiles.store(true);
    std::vector<std::pair<std::string, std::string>> items;
    // The name is encoded for the URL only; on disk it stays as listed, so UncompressUpdate()
    // finds it by the same name. "Files/" keeps it apart from the two lists and from the "Unpack"
    // folder.
    for (const std::string& name : m_DownloadList)
        items.emplace_back(AssetsPath::Instance().ResUrl() + "/" + platform::http::EncodePath(name),
                           "Files/" + name);
    SetState(VersionState::DownloadUpdate);
    Download(std::move(items));
}

void Drive::UncompressUpdate() {
    m_CountFiles.store(false);
    const std::string files = AssetsPath::Instance().DownLoadResPath() + "/Files/";
    // The files are checked before anything is unpacked. One bad file gives up the update with the
    // live files and lists untouched, so the next start finds the newer version again.
    for (const std::string& name : m_DownloadList) {
        const std::optional<std::string> md5 = MD5Utils::GetFileMD5(files + name);
        const std::string* listed = m_StagingList.Md5Of(name);
        // A file that cannot be read and a name absent from the list count as a mismatch, just
        // like a differing digest.
        if (!md5 || !listed || !MD5Utils::SameDigest(*md5, *listed)) {
            GiveUp(fmt::format(
                       "start-up: the downloaded {} does not match its listed MD5; the update is given up",
                       name),
                   "文件校验失败，使用现有资源");
            return;
        }
    }
    if (std::find(m_DownloadList.begin(), m_DownloadList.end(), kArchive) == m_DownloadList.end()) {
        engine::Log::Warning("start-up: the update holds no Assetbundle.zip; nothing to unpack");
        InstallLists();
        SetState(VersionState::InitGame);
        return;
    }
    UpdateUI::BeginPhase(kUnpacking);
    // Needed before Unpack(): staying in UncompressUpdate would start another unpack on the next
    // frame, and Unpack() may call back before it returns, so setting Wait later would overwrite
    // the state chosen there.
    SetState(VersionState::Wait);
    Unpack(files + kArchive, true, [this](bool ok, const std::string& why) {
        if (!ok) {
            GiveUp("start-up: the downloaded assets cannot be unpacked: " + why, "解压失败，使用现有资源");
            return;
        }
        // The lists follow the files. If the run ends before this point, the live version file is
        // still the old one and the update is done again at the next start.
        InstallLists();
        SetState(VersionState::InitGame);
    });
}

// Checks and opens the archive at once, then extracts it in steps run as a task. done is called
// with false and a reason on failure, or with true after the files are live; early failures call
// it before this method returns, so callers must have set their state by then.
void Drive::Unpack(const std::string& archive, bool logProgress,
                   std::function<void(bool, std::string)> done) {
    AssetsPath& paths = AssetsPath::Instance();
    const std::string unpackFolder = paths.DownLoadResPath() + "/Unpack";
    std::error_code ec;
    // Leftovers of an interrupted unpack would otherwise be moved into the live folder together
    // with the new files.
    fs::remove_all(unpackFolder, ec);
    std::string why;
    // Shared ownership lets the task keep the extractor alive between frames after this method has
    // returned.
    std::shared_ptr<platform::zip::ZipExtractor> extractor =
        platform::zip::ZipExtractor::Open(archive, Config().ArchivePassword, unpackFolder, &why);
    if (!extractor) {
        done(false, why);
        return;
    }
    const std::string live = paths.SaveResPath();
    // Tested before done is moved into the task: an inactive component would not run it, and the
    // caller would wait for an answer that does not come.
    if (!IsActiveAndEnabled()) {
        done(false, "the start component is not active");
        return;
    }
    StartTask([extractor, logProgress, live, unpackFolder, done = std::move(done)] {
        const auto result = extractor->Step();
        UpdateUI::SetFileCount(static_cast<int>(extractor->EntriesDone()),
                               static_cast<int>(extractor->EntryCount()));
        UpdateUI::SetProgress(extractor->Progress());
        if (logProgress)
            engine::Log::Info(fmt::format("==========unzip persent:{}==========", extractor->Progress()));
        // Returning true asks for another step on a later frame; false ends the task.
        if (result == platform::zip::ZipExtractor::StepResult::More)
            return true;
        if (result == platform::zip::ZipExtractor::StepResult::Failed) {
            done(false, extractor->Error());
            return false;
        }
        std::string reason;
        // Extraction goes to a separate folder and files are moved only once the last entry is
        // done, so an archive that fails halfway leaves the live folder as it was.
        if (!MoveTree(unpackFolder, live, &reason)) {
            done(false, reason);
            return false;
        }
        engine::Log::Info(fmt::format("start-up: {} files unpacked", extractor->EntryCount()));
        done(true, {});
        return false;
    });
}

void Drive::InstallLists() {
    std::string why;
    // Both moves are tried whatever the first one gives; a failure is logged and does not stop
    // start-up.
    if (!FileManager::MoveFile(m_DownloadVersionUrl, m_SaveVersionUrl, &why))
        engine::Log::Error("start-up: the version file is not replaced: " + why);
    if (!FileManager::MoveFile(m_DownloadMd5Url, m_SaveMd5Url, &why))
        engine::Log::Error("start-up: the checksum list is not replaced: " + why);
}

void Drive::DecodeTables() {
    engine::Log::Info("start-up: decoding the tables");
    // Keeps a hold on the bundle during decoding; finished() below gives it back.
    LoadManager::PreLoadResource(kTableBundle);
    engine::Ref<Drive> self(this);
    LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
        kTableFile, std::function<void(std::shared_ptr<engine::TextAsset>)>(
                        [self](std::shared_ptr<engine::TextAsset> table) {
                            Drive* drive = self.Get();
                            if (!drive)
                                return;
                            // Shared ending for a missing table file, a completed decoding and a
                            // task that did not start. It captures only the weak reference, so the
                            // bundle is released even when this component is gone by then.
                            auto finished = [self] {
                                LoadManager::ReleaseResource(kTableBundle);
                                if (Drive* owner = self.Get()) {
                                    engine::Log::Info("start-up: tables decoded");
                                    owner->SetState(VersionState::Finish);
                                }
                            };
                            if (!table) {
                                engine::Log::Error(
                                    "start-up: the table file Json/config.dat.bytes is missing; the "
                                    "tables stay empty");
                                // Start-up goes on to the login with empty tables instead of
                                // stopping here.
                                finished();
                                return;
                            }
                            // The returned task decodes one table per call, which spreads the work
                            // over frames and lets the bar move in between.
                            std::function<bool()> task = DataService::Get().DecodeData(
                                table->Bytes(), finished,
                                [](float progress) { UpdateUI::SetProgress(progress); });
                            // An id of 0 is taken as not started; decoding would then never report
                            // its end, so finished() is called directly to reach Finish.
                            if (drive->StartTask(std::move(task)) == 0)
                                finished();
                        }));
}

void Drive::RequestLogin() {
    // A second call does nothing, so the login screen is requested at most once by this component.
    if (m_LoginRequested)
        return;
    m_LoginRequested = true;
    engine::Log::Info("start-up: asking for the login screen");
    engine::Ref<Drive> self(this);
    ScreenService::Get().LoadingLoginUI([self] {
        // The update screen stays visible until the login screen calls back, which avoids an empty
        // display in between.
        if (UpdateUI* screen = UpdateUI::Instance())
            engine::Object::Destroy(&screen->GetGameObject());
        // Destroys this component only, not its object, which also carries the asset loader and
        // PlatformUtils needed after start-up.
        if (Drive* drive = self.Get())
            engine::Object::Destroy(drive);
    });
}

void Drive::OnDestroy() {
    // Stops a running download when the component goes away; the worker itself is joined in the
    // destructor.
    downloader->Cancel();
}
