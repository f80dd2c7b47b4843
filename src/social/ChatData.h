// One chat line (ChatData) and one private conversation held in memory (UserChat).
//
// Plain values: no thread of their own (main thread, like the chat store that holds them).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ChatData {
public:
    // A private line: Sex false, Icon 0.
    ChatData(std::int64_t id, std::string strName, std::string strMsg)
        : m_UID(id), m_Name(std::move(strName)), m_Msg(std::move(strMsg)) {}
    // A world line.
    ChatData(std::int64_t id, bool bSex, std::int64_t nIcon, std::string strName, std::string strMsg)
        : m_UID(id), m_Sex(bSex), m_Icon(nIcon), m_Name(std::move(strName)), m_Msg(std::move(strMsg)) {}

    // The sender's uid.
    std::int64_t UID() const { return m_UID; }
    void SetUID(std::int64_t value) { m_UID = value; }
    // The sender is male.
    bool Sex() const { return m_Sex; }
    void SetSex(bool value) { m_Sex = value; }
    // The sender's portrait id, 0-based (picture number Icon + 1).
    std::int64_t Icon() const { return m_Icon; }
    void SetIcon(std::int64_t value) { m_Icon = value; }
    // The sender's display name when the line was received or sent.
    const std::string& Name() const { return m_Name; }
    void SetName(std::string value) { m_Name = std::move(value); }
    // The text of the line.
    const std::string& Msg() const { return m_Msg; }
    void SetMsg(std::string value) { m_Msg = std::move(value); }

private:
    std::int64_t m_UID = 0;
    bool m_Sex = false;
    std::int64_t m_Icon = 0;
    std::string m_Name;
    std::string m_Msg;
};

// The lines of one private conversation that are held in memory, in the order they were added.
class UserChat {
public:
    explicit UserChat(std::int64_t id) : UID(id) {}

    // Appends a private line sent by the uid id.
    void AddMsg(std::int64_t id, std::string strName, std::string strMsg) {
        m_chatList.emplace_back(id, std::move(strName), std::move(strMsg));
    }
    void CleanAllMsg() { m_chatList.clear(); }

    // The chat partner's uid.
    std::int64_t UID = 0;
    std::vector<ChatData> m_chatList;
    // The unread mark; false when the conversation is made.
    bool HasNewMsg = false;
};
