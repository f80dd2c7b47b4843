// EmailUIMethod: the mail box (screen type email, template "Email/EmailUI"). It lists the mails the
// server holds (unread first, then the later expiry first; the sort is stable), shows a mail's text
// and attachments, claims the attachments of one mail or of all, and deletes the mails already read.
// It keeps the main screen's mail red dot in line with the list.
//
// Claimed attachments are booked into the player model when the server's success reply arrives,
// before the items-obtained popup opens, so what was claimed is credited whatever becomes of the
// popup (it may wait behind another, or never open). An attachment whose id has no item row shows
// its count and no picture.
//
// Thread: main thread only. Lifetime: owned by its object; replies and loads hold weak handles, and
// rows from a refresh that was replaced by a newer one are dropped on arrival.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "foundation/HotFixBehaviour.h"
#include "net/protocol/SprotoType.h"

class EmailUIMethod : public HotFixBehaviour {
public:
    using MailList = std::vector<std::shared_ptr<SprotoType::MailTitle>>;
    using ItemList = std::vector<std::shared_ptr<SprotoType::Item>>;
    static constexpr const char* kRowTemplate = "Prefabs/UI/Email/listItem.prefab";
    static constexpr const char* kTileTemplate = "Prefabs/UI/SignIn/gift.prefab";
    static constexpr const char* kMainDot = "MainUI(Clone)/mainui/main_button_email/Image";

    EmailUIMethod() : HotFixBehaviour("EmailUIMethod") {}

    // Sorts, counts, rebuilds the rows and the main screen's dot; back to the list view.
    void RefreshList();
    // isdetail: the detail view; haseitem: the mail shown has attachments.
    void UpdateUI(bool isdetail, bool haseitem);
    // Opens the detail view of mail with its text and attachments.
    void ShowMailDetail(const std::string& context, const std::shared_ptr<ItemList>& items,
                        const SprotoType::MailTitle& mail);
    void LeftClick();
    void RightClick();
    // Books claimed attachments: 1 coins, 2 diamonds, any other id into the bag.
    static void AddItemData(const ItemList& items);
    // The stable display order: unread first, then the later expiry first.
    static void SortMails(MailList& mails);

    bool IsDetail() const { return m_IsDetail; }
    // The rows under the list's content, in order.
    std::vector<engine::GameObject*> Rows() const;

    MailList Mails;
    ItemList MailItems;
    engine::Vector3 LeftButtonPos;
    std::int64_t ChooseId = -1;
    engine::Ref<engine::GameObject> email;
    engine::Ref<engine::GameObject> email_content;
    engine::Ref<engine::GameObject> email_list;
    engine::Ref<engine::Button> bt_delete;
    engine::Ref<engine::Button> bt_receive;
    engine::Ref<engine::Text> lab_emailCount;

protected:
    void Awake() override;
    void Start() override;

private:
    void ReplaceMails(const std::shared_ptr<platform::sproto::RecordList<SprotoType::MailTitle>>& list);
    void RefreshItems();
    void OpenMail(std::int64_t id);
    SprotoType::MailTitle* FindMail(std::int64_t id) const;
    void MarkRead(std::int64_t id);
    engine::Transform* ListContent() const;
    engine::Transform* GiftRow() const;
    void ShowMainDot(bool show);

    bool m_IsDetail = false;
    std::uint64_t m_RowGeneration = 0;
};
