/*
 * Runs the mail box as one screen with two views, the list and a single mail, switched by
 * UpdateUI, and the two buttons change meaning with m_IsDetail. Server replies replace Mails
 * through ReplaceMails, and RefreshList then derives the rest from it: order, count, rows, the
 * new-mail flag in UserData and the main screen's dot. A tap on a row goes through OpenMail to
 * ShowMailDetail, which sets ChooseId and MailItems for the claim. Rows and tiles arrive by
 * callback, so they are checked against m_RowGeneration or ChooseId before they are attached.
 */
#include "social/EmailUIMethod.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/WeakCallback.h"
#include "engine/ui/Image.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/FileUtils.h"
#include "foundation/LoadManager.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "social/EmailRow.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

engine::Text* LabelOf(const engine::Component* button) {
    if (button == nullptr)
        return nullptr;
    return button->GetGameObject().GetComponentInChildren<engine::Text>(true);
}

void SetLabel(const engine::Component* button, const char* text) {
    if (engine::Text* label = LabelOf(button))
        label->SetText(text);
}

// The upward walk relies on a destroyed child staying under its parent for the time being; Rows
// filters such children out with IsDestroyed.
void DestroyChildren(engine::Transform* parent) {
    if (parent == nullptr)
        return;
    for (std::size_t i = 0; i < parent->ChildCount(); ++i)
        engine::Object::Destroy(&parent->GetChild(i)->GetGameObject());
}

}  // namespace

void EmailUIMethod::Awake() {
    Init();
    engine::Transform& root = GetTransform();
    auto child = [&root](std::string_view path) -> engine::GameObject* {
        engine::Transform* found = root.Find(path);
        return found ? &found->GetGameObject() : nullptr;
    };
    email = child("email");
    email_content = child("email/email_content");
    email_list = child("email/Scroll View");
    if (engine::GameObject* left = child("email/bt_delete")) {
        bt_delete = left->GetComponent<engine::Button>();
        // Taken before UpdateUI first runs, because that method moves the button and needs the
        // original place to put it back.
        LeftButtonPos = left->GetTransform().LocalPosition();
    }
    if (engine::GameObject* right = child("email/bt_receive"))
        bt_receive = right->GetComponent<engine::Button>();
    if (engine::GameObject* count = child("email/lab_emailcount"))
        lab_emailCount = count->GetComponent<engine::Text>();
    if (bt_delete)
        bt_delete->onClick.AddListener(engine::WeakCallback(this, &EmailUIMethod::LeftClick));
    if (bt_receive)
        bt_receive->onClick.AddListener(engine::WeakCallback(this, &EmailUIMethod::RightClick));
}

void EmailUIMethod::Start() {
    Mails.clear();
    if (engine::Transform* close = GetTransform().Find("bt_close"))
        UIEventTrigger::Get(&close->GetGameObject(), true)->onClick = [](engine::GameObject*) {
            SoundManager::GetInstance().PlaySound("press");
            UIManager::GetInstance().HideUI(UIType::email);
        };
    for (const char* path : {"img_bg", "email"}) {
        if (engine::Transform* panel = GetTransform().Find(path)) {
            panel->SetLocalScale({0.5f, 0.5f, 0.0f});
            engine::Tweens::Scale(*panel, {1.0f, 1.0f, 1.0f}, 0.2f).From({0.7f, 0.7f, 1.0f});
        }
    }
    RequestManager::GetMailTitle(
        engine::WeakCallback(this, [](EmailUIMethod* self, RequestManager::List<SprotoType::MailTitle> list) {
            self->ReplaceMails(list);
            self->RefreshList();
        }));
}

// A null reply leaves the box empty. Null entries are dropped here, which is why sorting, counting
// and searching can dereference each mail without a check.
void EmailUIMethod::ReplaceMails(
    const std::shared_ptr<platform::sproto::RecordList<SprotoType::MailTitle>>& list) {
    Mails.clear();
    if (list == nullptr)
        return;
    for (const auto& mail : *list)
        if (mail != nullptr)
            Mails.push_back(mail);
}

void EmailUIMethod::SortMails(MailList& mails) {
    // Expiry counts only between mails with the same read flag: unread 100, read 900 and unread
    // 300 come out as 300, 100, 900. Equal pairs return false both ways, as stable_sort requires,
    // and keep their incoming order.
    std::stable_sort(mails.begin(), mails.end(), [](const auto& a, const auto& b) {
        if (a->isread() != b->isread())
            return !a->isread();
        return a->expiretime() > b->expiretime();
    });
}

void EmailUIMethod::RefreshList() {
    // Back to the list view before the rows are rebuilt; this also works out from the read flags
    // in Mails whether the delete button shows, so the flags must be up to date by now.
    UpdateUI(false, false);
    SortMails(Mails);
    const auto unread = std::count_if(Mails.begin(), Mails.end(), [](const auto& m) { return !m->isread(); });
    if (lab_emailCount)
        lab_emailCount->SetText(fmt::format("{}/{}", unread, Mails.size()));
    RefreshItems();
    UserData::GetInstance().SetIsNewMail(unread > 0);
    ShowMainDot(unread > 0);
}

void EmailUIMethod::ShowMainDot(bool show) {
    // The path starts at this screen's parent, so the dot is found only while the main screen sits
    // under the same parent.
    engine::GameObject* layer = GetGameObject().Parent();
    engine::Transform* dot = layer ? layer->GetTransform().Find(kMainDot) : nullptr;
    if (dot == nullptr)
        return;  // no main screen under this layer: nothing to keep in line
    dot->GetGameObject().SetActive(show);
}

engine::Transform* EmailUIMethod::ListContent() const {
    return email_list ? email_list->GetTransform().Find("Viewport/Content") : nullptr;
}

engine::Transform* EmailUIMethod::GiftRow() const {
    return email_content ? email_content->GetTransform().Find("Scroll View/Viewport/Content/giftlist")
                         : nullptr;
}

void EmailUIMethod::RefreshItems() {
    DestroyChildren(ListContent());
    // Each rebuild takes a new number and every load keeps the one it was started with. If a
    // second refresh raises it from 1 to 2, rows still on their way with 1 are destroyed on
    // arrival instead of mixing with the new list.
    const std::uint64_t generation = ++m_RowGeneration;
    for (const auto& mail : Mails) {
        // The callback shares ownership of the mail, so the pointer stays valid when Mails is
        // replaced before the row arrives.
        LoadManager::CreateInstanceAutoRelease(kRowTemplate, [self = engine::Ref<EmailUIMethod>(this),
                                                              generation, mail](engine::GameObject* row) {
            EmailUIMethod* screen = self.Get();
            engine::Transform* content = screen ? screen->ListContent() : nullptr;
            if (row == nullptr)
                return;
            if (content == nullptr || generation != screen->m_RowGeneration) {
                engine::Object::Destroy(row);  // the screen is gone or shows a newer list
                return;
            }
            row->GetTransform().SetParent(content, false);
            row->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            auto* filler = row->GetComponent<EmailRow>();
            if (filler == nullptr)
                filler = row->AddComponent<EmailRow>();
            filler->onSetTitle(mail->title());
            filler->onSetContent(mail->subhead());
            filler->onSetDate(mail->expiretime());
            filler->onSetRemind(!mail->isread());
            // The button keeps the id, not the mail, and OpenMail looks it up in the list as it is
            // then.
            if (engine::Transform* click = row->GetTransform().Find("bt_click"))
                if (auto* button = click->GetGameObject().GetComponent<engine::Button>())
                    button->onClick.AddListener(engine::WeakCallback(
                        screen, [id = mail->id()](EmailUIMethod* owner) { owner->OpenMail(id); }));
        });
    }
}

void EmailUIMethod::OpenMail(std::int64_t id) {
    RequestManager::ReadEmail(id,
                              engine::WeakCallback(this, [id](EmailUIMethod* self, const std::string& context,
                                                              RequestManager::List<SprotoType::Item> items) {
                                  // The list may have been replaced while the request was under
                                  // way; a mail no longer in it is not opened.
                                  if (SprotoType::MailTitle* mail = self->FindMail(id))
                                      self->ShowMailDetail(context, items, *mail);
                              }));
}

// The pointer is borrowed from Mails and must not be kept past a ReplaceMails. An unknown id gives
// null.
SprotoType::MailTitle* EmailUIMethod::FindMail(std::int64_t id) const {
    for (const auto& mail : Mails)
        if (mail->id() == id)
            return mail.get();
    return nullptr;
}

void EmailUIMethod::MarkRead(std::int64_t id) {
    // Changes the local record only; nothing is sent. Rows already built keep their mark until the
    // next RefreshList.
    if (SprotoType::MailTitle* mail = FindMail(id))
        mail->SetIsread(true);
}

std::vector<engine::GameObject*> EmailUIMethod::Rows() const {
    std::vector<engine::GameObject*> rows;
    if (engine::Transform* content = ListContent())
        for (std::size_t i = 0; i < content->ChildCount(); ++i)
            if (engine::GameObject& row = content->GetChild(i)->GetGameObject(); !row.IsDestroyed())
                rows.push_back(&row);
    return rows;
}

// Callers set Mails and ChooseId before this, since the button states are worked out from them.
void EmailUIMethod::UpdateUI(bool isdetail, bool haseitem) {
    m_IsDetail = isdetail;
    if (email_content)
        email_content->SetActive(isdetail);
    if (email_list)
        email_list->SetActive(!isdetail);
    if (lab_emailCount)
        lab_emailCount->GetGameObject().SetActive(!isdetail);
    engine::Button* left = bt_delete.Get();
    engine::Button* right = bt_receive.Get();
    // Undoes the move made for a mail without attachments, before the branches below decide on a
    // new one.
    if (left)
        left->GetTransform().SetLocalPosition(LeftButtonPos);
    if (!isdetail) {
        if (left) {
            const bool anyRead =
                std::any_of(Mails.begin(), Mails.end(), [](const auto& m) { return m->isread(); });
            left->GetGameObject().SetActive(anyRead);
            SetLabel(left, "删除已阅");
        }
        if (right) {
            right->GetGameObject().SetActive(true);
            right->SetInteractable(true);
            SetLabel(right, "一键领取");
        }
        return;
    }
    if (left) {
        left->GetGameObject().SetActive(true);
        SetLabel(left, "返回");
    }
    if (!haseitem) {
        if (left && right)
            left->GetTransform().SetLocalPosition(right->GetTransform().LocalPosition());
        if (right)
            right->GetGameObject().SetActive(false);
        return;
    }
    if (right) {
        const SprotoType::MailTitle* mail = FindMail(ChooseId);
        // For a mail with attachments the read flag stands for claimed: opening marks only mails
        // without attachments, and RightClick marks the others after a claim.
        const bool claimed = mail != nullptr && mail->isread();
        right->GetGameObject().SetActive(true);
        right->SetInteractable(!claimed);
        SetLabel(right, claimed ? "已领取" : "领取");
    }
}

void EmailUIMethod::ShowMailDetail(const std::string& context, const std::shared_ptr<ItemList>& items,
                                   const SprotoType::MailTitle& mail) {
    MailItems = items ? *items : ItemList{};
    // Without nulls the tiles below can use each item unchecked, and a list of nothing but nulls
    // counts as no attachments.
    std::erase(MailItems, nullptr);
    // Set before UpdateUI, which looks up this id to choose between the claim and claimed labels,
    // and before the tile loads, which remember it.
    ChooseId = mail.id();
    engine::Transform* gifts = GiftRow();
    DestroyChildren(gifts);
    if (email_content)
        if (engine::Transform* text = email_content->GetTransform().Find("Scroll View/Viewport/Content/Text"))
            if (auto* label = text->GetGameObject().GetComponent<engine::Text>()) {
                label->SetSupportRichText(false);
                label->SetText(context);
            }
    if (MailItems.empty()) {
        // Reading is all there is to do with such a mail, so it counts as read at once; one with
        // attachments is not marked here but after the claim.
        MarkRead(ChooseId);
        UpdateUI(true, false);
        return;
    }
    UpdateUI(true, true);
    for (const auto& item : MailItems) {
        LoadManager::CreateInstanceAutoRelease(kTileTemplate, [self = engine::Ref<EmailUIMethod>(this), item,
                                                               chosen = ChooseId](engine::GameObject* tile) {
            EmailUIMethod* screen = self.Get();
            engine::Transform* row = screen ? screen->GiftRow() : nullptr;
            if (tile == nullptr)
                return;
            // A tile is dropped if the screen has gone, another mail is open or the list is back.
            // Both tests are needed: after a claim ChooseId still holds the mail, and only
            // m_IsDetail tells that its view was left.
            if (row == nullptr || screen->ChooseId != chosen || !screen->m_IsDetail) {
                engine::Object::Destroy(tile);
                return;
            }
            tile->GetTransform().SetParent(row, false);
            tile->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            if (auto* count = tile->GetComponentInChildren<engine::Text>(true))
                count->SetText(fmt::format("x{}", item->num()));
            engine::Transform* picture = tile->GetTransform().Find("Image");
            const ItemData* data =
                GameConfigManager::GetInstance().GetItemDataByID(static_cast<std::int32_t>(item->id()));
            const std::optional<std::string> path =
                data ? FileUtils::GetItemTexturePath(data->Type(), data->Id()) : std::nullopt;
            if (picture == nullptr)
                return;
            if (!path || path->empty()) {
                picture->GetGameObject().SetActive(false);  // no item row: the count alone
                return;
            }
            // Weak, because the tile may be destroyed before its picture has loaded.
            engine::Ref<engine::Image> image(picture->GetGameObject().GetComponent<engine::Image>());
            LoadManager::LoadResourceAutoRelease<engine::Sprite>(*path,
                                                                 [image](std::shared_ptr<engine::Sprite> s) {
                                                                     if (!image || !s)
                                                                         return;
                                                                     image->SetOverrideSprite(std::move(s));
                                                                     image->SetNativeSize();
                                                                 });
        });
    }
}

void EmailUIMethod::AddItemData(const ItemList& items) {
    UserData& user = UserData::GetInstance();
    for (const auto& item : items) {
        if (item == nullptr)
            continue;
        const std::int64_t num = item->num();
        // The bag takes a 32-bit count, so -5 becomes 0 and 3000000000 becomes 2147483647. The
        // coin and diamond sums use the full num instead.
        const auto count = static_cast<std::int32_t>(std::clamp<std::int64_t>(num, 0, INT32_MAX));
        // A currency the player holds no entry of gets one (setting the balance would drop it).
        const bool held = std::any_of(user.UserItem()->begin(), user.UserItem()->end(),
                                      [&](const auto& entry) { return entry && entry->id() == item->id(); });
        if (item->id() == 1 && held)
            user.SetCoin(user.Coin() + num);
        else if (item->id() == 2 && held)
            user.SetDiamond(user.Diamond() + num);
        else
            user.AddItem(item->id(), count);
    }
}

void EmailUIMethod::LeftClick() {
    SoundManager::GetInstance().PlaySound("press");
    if (m_IsDetail) {
        // No mail is chosen from here on, so tiles still loading for the one just left are
        // dropped.
        ChooseId = -1;
        RefreshList();
        return;
    }
    RequestManager::DeleteMails(
        engine::WeakCallback(this, [](EmailUIMethod* self, RequestManager::List<SprotoType::MailTitle> list) {
            self->ReplaceMails(list);
            self->RefreshList();
        }));
}

namespace {

// The items of a claim for the popup (the list itself when there is one).
UIManager::ItemList PopupList(const EmailUIMethod::ItemList& items) {
    // A new vector with the same item pointers, so the popup's list does not change when another
    // mail fills MailItems.
    return std::make_shared<EmailUIMethod::ItemList>(items);
}

}  // namespace

void EmailUIMethod::RightClick() {
    SoundManager::GetInstance().PlaySound("press");
    if (!m_IsDetail) {
        // A plain Ref is captured instead of using WeakCallback, so the booking runs even after
        // the screen has closed; only the list update asks for the screen.
        RequestManager::ReceiveOneKey(
            [self = engine::Ref<EmailUIMethod>(this)](RequestManager::List<SprotoType::Item> items,
                                                      RequestManager::List<SprotoType::MailTitle> mails) {
                ItemList claimed = items ? *items : ItemList{};
                std::erase(claimed, nullptr);
                AddItemData(claimed);  // the server has given them: booked now, popup or not
                if (!claimed.empty())
                    UIManager::GetInstance().ShowObtain(PopupList(claimed));
                if (EmailUIMethod* screen = self.Get()) {
                    screen->ReplaceMails(mails);
                    screen->RefreshList();
                }
            });
        return;
    }
    // Copied at the click, because another mail may be open when the reply comes; the claim must
    // book and mark what was asked for.
    const std::int64_t id = ChooseId;
    ItemList claimed = MailItems;
    RequestManager::RecieveMail(id, [self = engine::Ref<EmailUIMethod>(this), id, claimed] {
        AddItemData(claimed);
        UIManager::GetInstance().ShowObtain(PopupList(claimed));
        if (EmailUIMethod* screen = self.Get()) {
            // Before RefreshList, so that the unread count, the order and the rows show the mail
            // as read.
            screen->MarkRead(id);
            screen->RefreshList();
        }
    });
}
