// The lobby facade: the store receipt verification over HTTP.
#include <chrono>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/http/HttpClient.h"

#include "data/UserData.h"
#include "net/RequestManager.h"
#include "settings/BuildSettings.h"

namespace {

// Returns a reference to one string for the run, so SetReceiptUrl and Pay share it; it starts as
// the build setting on first use.
std::string& ReceiptUrl() {
    static std::string url = settings::kReceiptUrl;
    return url;
}

std::string& ReceiptCaFile() {
    static std::string file = settings::kReceiptCaFile;
    return file;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Empty or all-blank text ends here, so the search from the back below always finds a
    // character. For " 0\r\n" both searches give index 1 and the result is "0", a view into the
    // caller's text.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

void RequestManager::SetReceiptUrl(std::string url) {
    ReceiptUrl() = std::move(url);
}

void RequestManager::SetReceiptCaFile(std::string pemFile) {
    ReceiptCaFile() = std::move(pemFile);
}

bool RequestManager::IsReceiptVerified(long status, std::string_view body) {
    // The whole trimmed body must match: "0\n" with status 200 passes, while "00", an empty body
    // or status 201 fails.
    return status == 200 && Trimmed(body) == "0";
}

void RequestManager::Pay(std::string strAppleOrder, Done callback) {
    platform::http::HttpRequest request;
    request.method = platform::http::HttpRequest::Method::PostForm;
    // The URL and the CA file are read at each call, so a later setter call affects only later
    // requests.
    request.Url = ReceiptUrl();
    request.Form = {{"uid", std::to_string(UserData::GetInstance().Uid())}, {"receipt", strAppleOrder}};
    request.Timeout = std::chrono::milliseconds(10000);
    request.VerifyPeer = settings::kReceiptTlsVerify;
    request.CaFile = ReceiptCaFile();
    platform::http::HttpClient::Instance().SendToMainThread(
        std::move(request), [callback = std::move(callback)](const platform::http::HttpResponse& reply) {
            // The reply may echo the receipt: only its length is logged.
            engine::Log::Info(fmt::format("==========http status:{}========", reply.Status));
            if (reply.Status < 0)  // no reply: the text is the transfer's own error
                engine::Log::Warning("receipt check: no reply: " + reply.Text);
            else
                engine::Log::Info(fmt::format("==========context: {} bytes========", reply.Text.size()));
            // Without a callback the outcome is not examined, so the success line below is not
            // logged either.
            if (!callback || !IsReceiptVerified(reply.Status, reply.Text))
                return;
            engine::Log::Info("==========请求成功=========");
            callback();
        });
}
