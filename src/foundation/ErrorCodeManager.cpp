/*
 * Checks the payload's type first, then logs the code and picks at most one dialog by range; the
 * re-login dialog gets GlobalManager::ReLogin as its callback.
 */
#include "foundation/ErrorCodeManager.h"

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "foundation/GlobalManager.h"
#include "foundation/ScreenService.h"

ErrorCodeManager& ErrorCodeManager::GetInstance() {
    // Never deleted, so the reference stays valid even while other statics are being destroyed.
    static ErrorCodeManager* instance = new ErrorCodeManager();
    return *instance;
}

void ErrorCodeManager::DealErrorCode(std::any obj) {
    // The pointer form of any_cast returns null on a mismatch instead of throwing; an int32_t
    // payload is a mismatch too.
    const auto* boxed = std::any_cast<std::int64_t>(&obj);
    if (boxed == nullptr) {
        engine::Log::Error(fmt::format("error code slot: the payload is not a 64-bit code ({}); ignored",
                                       obj.has_value() ? obj.type().name() : "empty"));
        return;
    }
    const std::int64_t code = *boxed;
    engine::Log::Error(fmt::format("error :{}", code));
    if (code >= 1 && code <= 1000) {
        ScreenService::Get().ShowTipsOneUI(fmt::format("系统异常，Code={},请重新登录", code), std::nullopt,
                                           [] { GlobalManager::ReLogin(); });
    } else if (code > 1000) {
        ScreenService::Get().ShowTipsOneUI(fmt::format("数据异常，Code={}", code), std::nullopt, nullptr);
    }
}
