// ChatRow: one friend row of the chat window (portrait "Image", sex badge "Image_Sex", name "Text",
// unread mark "Image_RedDot"; the row's root carries its toggle). Added to each row at run time.
//
// Main thread only. Owned by its row; picture loads hold weak handles.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/HotFixBehaviour.h"

class ChatRow : public HotFixBehaviour {
public:
    ChatRow() : HotFixBehaviour("ChatRow") {}

    // Stores iconID (portrait id + 1) and loads "Textures/ui/avatar/portrait_0{iconID}.png".
    void SetHead(std::int64_t iconID);
    // Stores the sex and loads the boy or girl badge (at its native size).
    void SetSex(bool bMale);
    // Stores the name and shows it in "Text" (as plain text).
    void SetName(const std::string& strName);
    // Shows or hides "Image_RedDot".
    void ShowRedDot(bool show);

    int Index() const { return m_Index; }
    void SetIndex(int value) { m_Index = value; }
    std::int64_t ID() const { return m_ID; }
    void SetID(std::int64_t value) { m_ID = value; }
    std::int64_t IconID() const { return m_IconID; }
    void SetIconID(std::int64_t value) { m_IconID = value; }
    bool Sex() const { return m_Sex; }
    const std::string& Name() const { return m_Name; }

protected:
    void Awake() override { Init(); }

private:
    int m_Index = 0;
    std::int64_t m_ID = 0;
    std::int64_t m_IconID = 0;
    bool m_Sex = false;
    std::string m_Name;
};
