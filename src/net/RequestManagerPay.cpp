// The lobby facade: the store receipt verification over HTTP.
#include <chrono>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/http/HttpClient.h"

#include "data/UserData.h"
#include "net/RequestManager.h"
#include "settings/BuildSettings.h"

namespace {

std::string& ReceiptUrl() {
    static std::string url = settings::kReceiptUrl;
    return url;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The reply body for the log: the receipt, should the server echo it, is masked; long bodies are cut.
std::string LoggedBody(std::string body, const std::string& receipt) {
    if (!receipt.empty()) {
        for (auto at = body.find(receipt); at != std::string::npos; at = body.find(receipt, at + 3))
            body.replace(at, receipt.size(), "***");
    }
    constexpr std::size_t kMax = 200;
    if (body.size() > kMax)
        body = body.substr(0, kMax) + fmt::format("... ({} bytes)", body.size());
    return body;
}

}  // namespace

void RequestManager::SetReceiptUrl(std::string url) {
    ReceiptUrl() = std::move(url);
}

bool RequestManager::IsReceiptVerified(long status, std::string_view body) {
    return status == 200 && Trimmed(body) == "0";
}

void RequestManager::Pay(std::string strAppleOrder, Done callback) {
    platform::http::HttpRequest request;
    request.method = platform::http::HttpRequest::Method::PostForm;
    request.Url = ReceiptUrl();
    request.Form = {{"uid", std::to_string(UserData::GetInstance().Uid())}, {"receipt", strAppleOrder}};
    request.Timeout = std::chrono::milliseconds(10000);
    platform::http::HttpClient::Instance().SendToMainThread(
        std::move(request), [receipt = std::move(strAppleOrder),
                             callback = std::move(callback)](const platform::http::HttpResponse& reply) {
            engine::Log::Info(fmt::format("==========http status:{}========", reply.Status));
            engine::Log::Info(fmt::format("==========context:{}========", LoggedBody(reply.Text, receipt)));
            if (!callback || !IsReceiptVerified(reply.Status, reply.Text))
                return;
            engine::Log::Info("==========请求成功=========");
            callback();
        });
}
