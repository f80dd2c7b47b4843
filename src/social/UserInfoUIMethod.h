// UserInfoUIMethod: the player profile screen (screen type userinfo, template "UserInfo/UserInfoUI").
// One screen shows one UserDetailInfo record, which arrives with the event "GetOtherUserInfo": the
// player's own profile (decided by the record's uid) is edited here (nickname, sex, signature, the
// portrait through the chooser "UserHeadUI"); another player's profile offers follow and unfollow
// (the confirmation "CancelFocusUI"), flowers (the server message `like`), a private chat and the
// players who liked them (the panel "likemoreUI"). The home tab is in UserInfoUIMethod.cpp, the game
// tab (tier page and statistics page) in UserInfoGameTab.cpp.
//
// Beyond the screen's plain rules:
//   - follow changes the button's look when the server confirms it, so a refused follow leaves the
//     look as it was (unfollow likewise, CancelFocusUIMethod); a second follow answer adds no second
//     entry to the follow list;
//   - after a like, the coin balance is the one the server's reply gave (no second deduction);
//   - a flower whose price row is missing from the table is refused with a log, nothing is sent;
//   - closing the own profile sends the signature only when it was edited (the placeholder shown
//     for an empty signature is never sent on its own);
//   - the record's tiers index the tier tables only through ClampDanTier.
//
// Thread: main thread only. Lifetime: owned by the screen object; request and loader callbacks hold
// weak handles and do nothing once the screen is gone.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/EventTrigger.h"
#include "platform/sproto/Encoder.h"

#include "foundation/HotFixBehaviour.h"
#include "net/protocol/SprotoTypeFwd.h"
#include "social/ProfileHelpers.h"

class UserDetailInfo;
class GameConfigManager;
namespace engine {
class Image;
class Text;
class InputField;
class Dropdown;
}  // namespace engine

class UserInfoUIMethod : public HotFixBehaviour {
public:
    UserInfoUIMethod() : HotFixBehaviour("UserInfoUIMethod") {}

    // Texts of the screen.
    static constexpr std::string_view kFollowed = "已关注";
    static constexpr std::string_view kFollow = "+关注";
    static constexpr std::string_view kNoSignature = "这家伙很懒，什么都没有留下～";
    static constexpr std::string_view kNoSignatureSent = "这家伙很懒，什么都没留下～";
    static constexpr std::string_view kFollowedPicture = "Textures/ui/userinfo/user_011.png";
    static constexpr std::string_view kFollowPicture = "Textures/ui/common/button/button_hole_blue.png";

    // The flower price tier of the flowers given today (below 0 and 0: 0; 1; 2-3: 3; 4-5: 5;
    // 6-10: 10; 11-20: 20; 21 and more: 100).
    static int PraiseTier(int likeCount);
    // The coins of the next flower: the type-1 increment row of the tier; none when the table has
    // no such row.
    static std::optional<std::int32_t> FlowerPrice(int likeCount, const GameConfigManager& config);
    // True when the text holds a word of the word filter.
    static bool CheckInputText(const std::string& str);

    // The screen manager's hand-over for a profile opened by another screen: isUser false, entryUI o.
    void SetEntryUI(const std::string& o);
    // The filling step; obj holds std::shared_ptr<UserDetailInfo> (anything else is logged).
    void initInfo(const std::any& obj);
    void OnNickEdit(const std::string& str);
    void OnSignEdit(const std::string& str);

    // Handlers bound by the template.
    void OnHomeEvent();
    void OnGameEvent();
    void OnCloseEvent();
    void OnPraiseEvent();
    void OnFocusEvent();
    void OnSendMsgEvent();
    void OnLikeMoreEvent();
    void OnHeadImgEvent();
    void OnSexMoreEvent();
    void OnNickEditEvent();
    void OnSignEditEvent();
    void onLocationMoreEvent();
    // The game tab's handlers (UserInfoGameTab.cpp).
    void OnDanInfo();
    void OnGameData();
    void OnLastDan();
    void OnNextDan();

    // The game tab's helpers.
    void ActiveStars(int m_index);
    void ShowStarsNum(const std::vector<std::string>& list, int count, bool isShow);
    void ShowDanStars(bool m_star0, bool m_star1, bool m_star7, bool star_8);
    void ReplaceDanImg(std::string_view danImg, std::string_view danLab);
    void ReplaceDanInfoAndGameData(std::string_view bt_daninfo, std::string_view bt_gamedata);
    void DestroyDanStars();
    void GetGameDataInfo();
    void AddDanStars(int maxDan, int maxDanstar);

    // Tells the profile that the unfollow confirmation unfollowed the shown player.
    void Unfollowed();
    // The record's uid, 0 before a record arrived.
    std::int64_t ShownUid() const;

    // State (see the class comment; the names are the screen's own).
    bool m_sex = false;
    bool isUser = true;
    std::optional<std::string> entryUI;
    std::string m_signature;
    std::shared_ptr<UserDetailInfo> otherUserInfo;
    int likeCount = 0;
    bool isPraise = false;
    bool isClickPraise = false;
    // The game tab.
    int index = 0;
    int currentlyIndex = 7;
    int currentlyStar = 5;
    bool isDanInfoView = false;
    std::vector<std::string> m_list;
    static const std::vector<std::string> list0, list6, list9;
    static constexpr std::string_view btImgPath = "Textures/ui/userinfo/";
    static constexpr std::string_view danImgPath = "Textures/ui/common/big_dan/";
    static constexpr std::array<int, 12> danReward_array{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60};
    // The rule text of a tier shown; empty outside 0 to 11.
    static std::string_view DanRule(int tier);
    // Whether a star slot of the tier page was last given the lit (true) or the grey picture.
    const std::map<std::string, bool>& StarLit() const { return m_StarLit; }
    // The signature was changed by the player in this view.
    bool SignatureEdited() const { return m_SignatureEdited; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::GameObject* Self() const { return &GetGameObject(); }
    engine::GameObject* Home() const;
    engine::GameObject* Game() const;
    engine::GameObject* DanPage() const;
    void LoadPicture(engine::Image* image, const std::string& path);
    void SetFollowLook(bool followed);
    void ShowEditControls(bool shown);
    void LoadLikeMan();
    void OnShowMoreFans(const std::shared_ptr<platform::sproto::RecordList<SprotoType::Liker>>& list);
    void OnClickListener(const SprotoType::Liker& liker);
    void ShowTipsPraiseUI();
    void PraiseRequest();
    void OnEnterChatUI();
    void FirstGameState();
    void ClearLikeRows();
    engine::Text* NickLabel() const;
    engine::InputField* NickInput() const;
    engine::InputField* SignInput() const;

    engine::Ref<engine::GameObject> m_home, m_game, headUI, likeMoreUI, cancelFocusUI;
    engine::Ref<engine::Image> img_home, img_game, img_head;
    engine::Ref<engine::Dropdown> dropdownItem;
    bool m_Listening = false;
    bool m_SignatureEdited = false;
    std::map<std::string, bool> m_StarLit;
    std::shared_ptr<ArrivalToken> m_BestStarToken = std::make_shared<ArrivalToken>();
};

// Registers the profile's components (UserInfoUIMethod, UserHeadUIMethod, CancelFocusUIMethod)
// with their template handlers. Idempotent; main thread, at start-up.
void RegisterProfileComponents();
