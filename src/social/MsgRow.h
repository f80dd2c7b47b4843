// MsgRow: a message row of the chat family (portrait "Image", sex badge "Image_Sex", name "Text"),
// for row templates and hot-fix scripts; no screen of the client attaches it itself. Its hot-fix
// hook runs when it is created.
//
// Main thread only. Owned by its row; picture loads hold weak handles, so a row destroyed before
// its picture arrives is left alone.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/HotFixBehaviour.h"

class MsgRow : public HotFixBehaviour {
public:
    MsgRow() : HotFixBehaviour("MsgRow") {}

    // Logs "1111111111=" + strPath and loads the sprite at strPath into "Image" (its override
    // sprite, at the sprite's native size).
    void SetHead(const std::string& strPath);
    // Stores the sex and loads "Textures/ui/end/boy.png" or ".../girl.png" into "Image_Sex" the
    // same way.
    void SetSex(bool bMale);
    // Stores the name and shows it in "Text" as typed (no rich-text tags).
    void SetName(const std::string& strName);

    int Index() const { return m_Index; }
    void SetIndex(int value) { m_Index = value; }
    std::int64_t ID() const { return m_ID; }
    void SetID(std::int64_t value) { m_ID = value; }
    // The stored values alone (SetSex and SetName also show them).
    bool Sex() const { return m_Sex; }
    void SetSexValue(bool value) { m_Sex = value; }
    const std::string& Name() const { return m_Name; }
    void SetNameValue(std::string value) { m_Name = std::move(value); }

protected:
    void Awake() override { Init(); }

private:
    int m_Index = 0;
    std::int64_t m_ID = 0;
    bool m_Sex = false;
    std::string m_Name;
};
