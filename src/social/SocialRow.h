// The two row views of the social screen: SocialRow, one entry of the follows, fans or rivals list
// (on the list's row template), and SocialFindListItem, the one row of a find-by-id result. Both
// show a player's portrait, sex, name and more, and open that player's profile when the portrait is
// tapped (entry "socialui").
//
// The find row's star row is filled through a generation token: a second SetDan while stars of the
// first are still arriving leaves only the stars of the second. A tier outside 0 to 11 shows an
// empty tier name and no badge.
//
// Thread: main thread only. Lifetime: owned by the row object; the social screen destroys the rows
// on every refresh. Loader callbacks hold weak handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"

#include "foundation/HotFixBehaviour.h"
#include "social/ProfileHelpers.h"

class SocialRow : public HotFixBehaviour {
public:
    SocialRow() : HotFixBehaviour("SocialRow") {}

    // Position in the page that built the row, from 0 (its background alternates by it).
    int Index() const { return m_Index; }
    void SetIndex(int value) { m_Index = value; }
    std::int64_t ID() const { return m_ID; }
    void SetID(std::int64_t value) { m_ID = value; }
    std::int64_t IconId() const { return m_IconId; }
    void SetIconId(std::int64_t value) { m_IconId = value; }
    bool Sex() const { return m_Sex; }
    void SetSexValue(bool value) { m_Sex = value; }
    const std::string& Name() const { return m_Name; }
    void SetNameValue(std::string value) { m_Name = std::move(value); }

    void SetSex(bool bMale);
    void SetHead(std::int32_t iconId);
    void SetName(const std::string& strName);
    void SetOnline(bool bOnline);
    void SetFans(std::int64_t follow, std::int64_t fans);
    void SetKillCount(std::int64_t num);
    void SetEashFollow(bool bEachFollow);
    // Click on "Image_Head": opens the player's profile.
    void OnHead(engine::GameObject* obj);

protected:
    void Awake() override { Init(); }
    void Start() override;

private:
    int m_Index = 0;
    std::int64_t m_ID = 0;
    std::int64_t m_IconId = 0;
    bool m_Sex = false;
    std::string m_Name;
};

class SocialFindListItem : public engine::Component {
public:
    std::int64_t Id = 0;
    std::int64_t IconId = 0;
    bool Sex = false;
    std::string Name;
    bool isFocus = false;

    void SetHead(std::int32_t iconId);
    void SetSex(bool isMale);
    void SetName(const std::string& strName);
    // The uid (64-bit: the find field takes ids of any size).
    void SetId(std::int64_t id);
    // Badge picture, tier name and star count (see the class comment).
    void SetDan(const std::string& imgDan, const std::string& strDan, std::int64_t danStar);
    // The follow button's look: picture first, then the label, together when the load completes.
    void SetFocusImg(bool focused);
    void onRemoveStar();
    void onClickHead(engine::GameObject* obj);

protected:
    void Start() override;

private:
    std::shared_ptr<ArrivalToken> m_StarToken = std::make_shared<ArrivalToken>();
};
