#include "social/CheckTipsOfPraise.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/StorageData.h"
#include "foundation/GlobalData.h"

namespace {

std::string TrimEnd(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\f' || text.back() == '\v')) {
        text.pop_back();
    }
    return text;
}

// Floor division, so a time before 1970 falls on the second before, not after.
std::time_t SecondsOf(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    if (ms % 1000 < 0) {
        --seconds;
    }
    return static_cast<std::time_t>(seconds);
}

}  // namespace

CheckTipsOfPraise& CheckTipsOfPraise::GetInstance() {
    static CheckTipsOfPraise instance(StorageData::GetInstance());
    return instance;
}

CheckTipsOfPraise::CheckTipsOfPraise(StorageData& storage) : m_Storage(storage), m_listId(std::in_place) {
    IsSameDate();
    LoadPraiseData();
}

void CheckTipsOfPraise::Init() {
    IsSameDate();
    LoadPraiseData();
}

std::tm CheckTipsOfPraise::StampToDateTime(const std::string& timeStamp) {
    std::int64_t ms = 0;
    const char* end = timeStamp.data() + timeStamp.size();
    const auto [ptr, ec] = std::from_chars(timeStamp.data(), end, ms);
    if (ec != std::errc() || ptr != end) {
        engine::Log::Error("CheckTipsOfPraise: time stamp \"" + timeStamp + "\" is not a number; using 0");
        ms = 0;
    }
    const std::time_t seconds = SecondsOf(ms);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string CheckTipsOfPraise::DayOf(std::int64_t serverTimeMs) {
    const std::tm local = StampToDateTime(std::to_string(serverTimeMs));
    return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool CheckTipsOfPraise::IsSameDate() {
    const std::string today = DayOf(GlobalData::ServerTime);
    if (m_Storage.PraiseDate() != today) {
        m_Storage.SetPraiseDate(today);
        m_Storage.SetListPraise("");
        if (m_listId) {
            m_listId->clear();
        }
    }
    const std::string& stored = m_Storage.PraiseDate();
    engine::Log::Info(fmt::format("\n 服务器日期：{0}, 当天日期：{1}", today, stored));
    return today == stored;
}

void CheckTipsOfPraise::CheckDay() {
    if (m_Storage.PraiseDate() != DayOf(GlobalData::ServerTime)) {
        IsSameDate();
    }
}

void CheckTipsOfPraise::LoadPraiseData() {
    const std::string list = TrimEnd(m_Storage.ListPraise());
    engine::Log::Info("\n 点赞列表：" + list);
    if (list.empty()) {
        m_listId.reset();
        return;
    }
    m_listId.emplace();
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        const std::string part = list.substr(start, comma - start);
        std::int32_t id = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size()) {
            engine::Log::Warning("CheckTipsOfPraise: skipping \"" + part + "\" of the stored list");
        } else {
            m_listId->push_back(id);
        }
        start = comma + 1;
    }
}

void CheckTipsOfPraise::ResetList() {
    m_Storage.SetListPraise("");
}

void CheckTipsOfPraise::AddList(std::int32_t m_id, bool /*isConfirm*/) {
    CheckDay();
    if (!m_listId) {
        m_listId.emplace();
    }
    m_listId->push_back(m_id);
    const std::string& stored = m_Storage.ListPraise();
    m_Storage.SetListPraise(stored.empty() ? std::to_string(m_id) : stored + "," + std::to_string(m_id));
    engine::Log::Info("\n 当前点赞列表 为：" + m_Storage.ListPraise());
}

bool CheckTipsOfPraise::IsNoTips(std::int32_t m_id) {
    CheckDay();
    if (!m_listId) {
        m_listId.emplace();
    }
    for (std::int32_t id : *m_listId) {
        if (id == m_id) {
            return true;
        }
    }
    return false;
}
