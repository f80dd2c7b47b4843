// EmailData: a mail entry (index, title, content, date, reminder flag).
//
// A plain record made with every field 0, false or empty. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class EmailData {
public:
    std::int32_t Index() const { return m_Index; }
    void SetIndex(std::int32_t value) { m_Index = value; }
    const std::string& Title() const { return m_Title; }
    void SetTitle(std::string value) { m_Title = std::move(value); }
    const std::string& Content() const { return m_Content; }
    void SetContent(std::string value) { m_Content = std::move(value); }
    const std::string& Date() const { return m_Date; }
    void SetDate(std::string value) { m_Date = std::move(value); }
    bool IsRemind() const { return m_IsRemind; }
    void SetIsRemind(bool value) { m_IsRemind = value; }

private:
    std::int32_t m_Index = 0;
    std::string m_Title;
    std::string m_Content;
    std::string m_Date;
    bool m_IsRemind = false;
};
