// The logged-in player's state (being filled in).
#pragma once

#include <cstdint>

class UserData {
public:
    static UserData& GetInstance();

    std::int64_t Uid() const { return m_Uid; }
    void SetUid(std::int64_t value) { m_Uid = value; }

private:
    std::int64_t m_Uid = 0;
};
