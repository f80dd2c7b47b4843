/*
 * Fills the named child images and labels of a social row from values its owner passes in, and
 * opens the player's profile when the portrait is tapped. Several setters also keep what they draw
 * (sex, icon, name, id), because the tap handlers hand those kept values to the profile instead of
 * asking for the player again. A row therefore needs its id, portrait, name and sex set before it
 * can be tapped. Clicks and picture loads may finish after a row has been destroyed, so their
 * callbacks check a weak handle first.
 */
#include "social/SocialRow.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "foundation/LoadManager.h"
#include "ui/UIEventTrigger.h"

namespace {

constexpr const char* kFollowedPicture = "Textures/ui/common/common/button_wancheng.png";
constexpr const char* kFollowPicture = "Textures/ui/common/common/focus_on.png";

}  // namespace

void SocialRow::Start() {
    // Reads m_Index only here, so SetIndex must come before Start; a later change does not
    // recolour the row. Index 0 gives alpha 0.8, index 1 gives 0.6, index 2 gives 0.8 again.
    if (auto* background = GetComponent<engine::Image>())
        background->SetColor({1, 1, 1, m_Index % 2 == 1 ? 0.6f : 0.8f});
    if (UIEventTrigger* trigger = UIEventTrigger::Get(FindObject(&GetGameObject(), "Image_Head"), true)) {
        engine::Ref<SocialRow> weak(this);
        trigger->onClick = [weak](engine::GameObject* obj) {
            if (weak)
                weak->OnHead(obj);
        };
    }
}

void SocialRow::SetSex(bool bMale) {
    m_Sex = bMale;
    LoadSpriteInto(FindIn<engine::Image>(&GetGameObject(), "Image_Sex"),
                   bMale ? "Textures/ui/common/common/boy.png" : "Textures/ui/common/common/girl.png",
                   [](engine::Image& image) { image.SetNativeSize(); });
}

void SocialRow::SetHead(std::int32_t iconId) {
    m_IconId = iconId;
    const std::string path = PortraitPath(iconId);
    engine::Log::Info("1111111111=" + path);
    LoadSpriteInto(FindIn<engine::Image>(&GetGameObject(), "Image_Head"), path);
}

void SocialRow::SetName(const std::string& strName) {
    m_Name = strName;
    SetLabel(&GetGameObject(), "Text_Name", strName);
}

void SocialRow::SetOnline(bool bOnline) {
    SetLabel(&GetGameObject(), "Text_Status", bOnline ? "在线" : "离线");
}

void SocialRow::SetFans(std::int64_t follow, std::int64_t fans) {
    SetLabel(&GetGameObject(), "Text_Fans", fmt::format("{}/{}", follow, fans));
}

// Writes to the same "Text_Fans" label as SetFans, so a row uses one or the other and the later
// call wins.
void SocialRow::SetKillCount(std::int64_t num) {
    SetLabel(&GetGameObject(), "Text_Fans", std::to_string(num));
}

void SocialRow::SetEashFollow(bool bEachFollow) {
    SetShown(&GetGameObject(), "Image_Friend", bEachFollow);
}

void SocialRow::OnHead(engine::GameObject*) {
    engine::Log::Info(fmt::format("\n==========UserID{}==========", m_ID));
    OpenUserProfile(m_ID, m_IconId, m_Name, m_Sex, std::string("socialui"));
}

void SocialFindListItem::Start() {
    if (UIEventTrigger* trigger = UIEventTrigger::Get(FindObject(&GetGameObject(), "img_head"), true)) {
        engine::Ref<SocialFindListItem> weak(this);
        trigger->onClick = [weak](engine::GameObject* obj) {
            if (weak)
                weak->onClickHead(obj);
        };
    }
}

void SocialFindListItem::SetHead(std::int32_t iconId) {
    IconId = iconId;
    LoadSpriteInto(FindIn<engine::Image>(&GetGameObject(), "img_head"), PortraitPath(iconId));
}

void SocialFindListItem::SetSex(bool isMale) {
    Sex = isMale;
    LoadSpriteInto(FindIn<engine::Image>(&GetGameObject(), "img_sex"),
                   isMale ? "Textures/ui/end/boy.png" : "Textures/ui/end/girl.png");
}

void SocialFindListItem::SetName(const std::string& strName) {
    Name = strName;
    SetLabel(&GetGameObject(), "lab_user", strName);
}

void SocialFindListItem::SetId(std::int64_t id) {
    Id = id;
    SetLabel(&GetGameObject(), "lab_id", std::to_string(id));
}

void SocialFindListItem::onRemoveStar() {
    // The token moves on before the children are cleared, so stars still loading for the earlier
    // fill count as outdated and are not added to the emptied row.
    m_StarToken->Next();
    ClearChildren(FindObject(&GetGameObject(), "danName/sv_start/Viewport/Content"));
}

void SocialFindListItem::SetDan(const std::string& imgDan, const std::string& strDan, std::int64_t danStar) {
    engine::GameObject* self = &GetGameObject();
    if (auto* badge = FindIn<engine::Image>(self, "danName/img_dan")) {
        // Set both ways, so a badge hidden by an empty path comes back when a later call brings a
        // picture.
        badge->GetGameObject().SetActive(!imgDan.empty());
        if (!imgDan.empty())
            LoadSpriteInto(badge, imgDan);
    }
    SetLabel(self, "danName/lable_dan", strDan);
    // TierStarRow decides from the count and the tier name how many star pictures to draw and
    // whether the count is also written as a number.
    const StarRow row = TierStarRow(danStar, strDan);
    FillStarRow(FindObject(self, "danName/sv_start/Viewport/Content"), row.stars, m_StarToken);
    if (row.showNumber)
        SetLabel(self, "danName/lable_star_num", std::to_string(danStar));
}

void SocialFindListItem::SetFocusImg(bool focused) {
    engine::Ref<SocialFindListItem> weak(this);
    LoadSpriteInto(
        FindIn<engine::Image>(&GetGameObject(), "bt_focus/Image"),
        focused ? kFollowedPicture : kFollowPicture,
        [weak, focused](engine::Image&) {
            // The label changes in the load callback, so picture and text switch together; the row
            // may be gone by then.
            if (weak)
                SetLabel(&weak->GetGameObject(), "bt_focus/Text", focused ? "已关注" : "+关注");
        },
        true);
    // No image to load into: the label still follows the look.
    if (!FindIn<engine::Image>(&GetGameObject(), "bt_focus/Image"))
        SetLabel(&GetGameObject(), "bt_focus/Text", focused ? "已关注" : "+关注");
}

void SocialFindListItem::onClickHead(engine::GameObject*) {
    OpenUserProfile(Id, IconId, Name, Sex, std::string("socialui"));
}
