#include "social/ChatUI.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/core/WeakCallback.h"
#include "engine/ui/Selectable.h"

#include "data/SqliteHelper.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/WordCheck.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "social/ChatDataManager.h"
#include "social/ChatRow.h"
#include "social/EmailRow.h"
#include "social/EmailUIMethod.h"
#include "social/MessagesManager.h"
#include "social/MiniChatUI.h"
#include "social/MsgRow.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

engine::GameObject* Child(const engine::Component& owner, std::string_view path) {
    engine::Transform* found = owner.GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
}

template <class T>
T* ChildComponent(const engine::Component& owner, std::string_view path) {
    engine::GameObject* child = Child(owner, path);
    return child ? child->GetComponent<T>() : nullptr;
}

std::string PlayerName() {
    return UserData::GetInstance().Name().value_or("");
}

}  // namespace

void ChatUI::OpenOnPartner(const std::string& partner) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(partner.data(), partner.data() + partner.size(), value);
    if (error != std::errc() || end != partner.data() + partner.size()) {
        engine::Log::Error("chat: the window was asked to open on a uid that is not one: " + partner);
        return;
    }
    isPrivateChat = true;
    uid = value;
}

void ChatUI::Start() {
    if (engine::GameObject* send = Child(*this, "Chat_Bg/Button_Send"))
        UIEventTrigger::Get(send, true)->onClick =
            engine::WeakCallback(this, [](ChatUI* self, engine::GameObject*) { self->OnSend(); });
    input = ChildComponent<engine::InputField>(*this, "Chat_Bg/InputField");
    if (auto* world = ChildComponent<engine::Toggle>(*this, "Chat_Bg/Toggle_Colligate"))
        world->onValueChanged.AddListener(engine::WeakCallback(this, &ChatUI::OnToggleWorld));
    if (auto* lock = ChildComponent<engine::Toggle>(*this, "Chat_Bg/Toggle"))
        lock->onValueChanged.AddListener(engine::WeakCallback(this, &ChatUI::OnToggleLock));
    UIEventTrigger::Get(&GetGameObject(), false)->onPointerDown =
        engine::WeakCallback(this, [](ChatUI* self, engine::PointerEventData& data) { self->OnClick(data); });
    if (engine::GameObject* view = Child(*this, "Chat_Bg/Msg View")) {
        scroll = view->GetComponent<engine::ScrollRect>();
        msgDrag = view->AddComponent<MessagesManager>();
        msgDrag->_mId = 0;
    }
    RequestManager::GetFollow(true, engine::WeakCallback(this, &ChatUI::OnFriends));
}

void ChatUI::OnFriends() {
    InitFriendList();
    if (isPrivateChat && m_SelId == 0) {
        // Private chat goes to mutual follows only: a conversation is shown only where a send goes.
        engine::Log::Warning(fmt::format("chat: {} is no mutual follow; the world channel opens", uid));
        isPrivateChat = false;
    }
    if (!isPrivateChat) {
        if (auto* world = ChildComponent<engine::Toggle>(*this, "Chat_Bg/Toggle_Colligate"))
            world->SetIsOnWithoutNotify(true);
        ShowWorldChats();
    } else {
        ShowChats(uid);
    }
}

void ChatUI::InitFriendList() {
    engine::GameObject* source = item_template_.Get();
    if (source == nullptr || !content_) {
        engine::Log::Error("chat: the window has no friend row template or no row parent");
        return;
    }
    auto* worldToggle = ChildComponent<engine::Toggle>(*this, "Chat_Bg/Toggle_Colligate");
    const auto& follows = UserData::GetInstance().UserFollow();
    int index = 0;
    for (const auto& follow : *follows) {
        if (follow == nullptr)
            continue;
        engine::GameObject* object = engine::Object::Instantiate(*source, content_.Get(), false);
        object->SetActive(true);
        auto* row = object->AddComponent<ChatRow>();
        row->SetIndex(index++);
        row->SetID(follow->id());
        row->SetSex(follow->sex());
        row->SetName(follow->name());
        row->SetHead(follow->icon() + 1);
        row->ShowRedDot(ChatDataManager::Instance().HasNewMsg(follow->id()));
        auto* toggle = object->GetComponent<engine::Toggle>();
        if (toggle && worldToggle && worldToggle->Group())
            toggle->SetGroup(worldToggle->Group());
        if (isPrivateChat && follow->id() == uid) {
            if (toggle)
                toggle->SetIsOnWithoutNotify(true);
            SelectRow(*row);
        }
        if (toggle) {
            engine::Ref<ChatRow> held(row);
            toggle->onValueChanged.AddListener(engine::WeakCallback(this, [held](ChatUI* self, bool value) {
                if (ChatRow* tapped = held.Get())
                    self->OnToggleClick(*tapped, value);
            }));
        }
        m_Rows.emplace_back(row);
    }
}

void ChatUI::SelectRow(ChatRow& row) {
    m_SelId = row.ID();
    m_SelIcon = row.IconID();
    m_Uid = row.ID();
    m_Sex = row.Sex();
    if (MessagesManager* list = msgDrag.Get()) {
        list->_isWorldChat = false;
        list->m_SelId = m_SelId;
        list->m_SelIcon = m_SelIcon;
        list->m_Sex = m_Sex;
    }
}

void ChatUI::OnToggleWorld(bool value) {
    if (!value)
        return;
    m_SelId = 0;
    if (MessagesManager* list = msgDrag.Get()) {
        list->_isWorldChat = true;
        list->m_SelId = 0;
    }
    if (msgContent_)
        msgContent_->SetLocalPosition({0.0f, 0.0f, 0.0f});
    ShowWorldChats();
}

void ChatUI::OnToggleClick(ChatRow& row, bool value) {
    if (!value)
        return;
    SelectRow(row);
    row.ShowRedDot(false);
    if (msgContent_)
        msgContent_->SetLocalPosition({0.0f, 0.0f, 0.0f});
    ShowChats(m_SelId);
}

void ChatUI::OnToggleLock(bool value) {
    m_bLockScreen = value;
    if (auto* knob = ChildComponent<engine::RectTransform>(*this, "Chat_Bg/Toggle/Image")) {
        const engine::Vector2 at = knob->AnchoredPosition();
        knob->SetAnchoredPosition({at.x + (value ? 52.0f : -52.0f), at.y});
    }
}

void ChatUI::ShowWorldChats() {
    RemoveAllChat();
    MessagesManager* list = msgDrag.Get();
    if (list == nullptr)
        return;
    const std::int64_t self = UserData::GetInstance().Uid();
    for (const ChatData& line : ChatDataManager::Instance().GetWorldMsgs())
        list->AddMsgItem(line.UID(), line.Icon(), line.Sex(), line.Name(), line.Msg(), line.UID() == self);
    SkipToBottomShow();
}

void ChatUI::ShowChats(std::int64_t id) {
    RemoveAllChat();
    MessagesManager* list = msgDrag.Get();
    if (list == nullptr)
        return;
    ChatDataManager& store = ChatDataManager::Instance();
    std::shared_ptr<UserChat> page;
    int count = 0;
    try {
        store.CleanMsgByID(id);
        if (auto all = store.GetUserMsgByID(id))
            count = static_cast<int>(all->m_chatList.size());
        engine::Log::Info(fmt::format("\n 当前消息数为：{}", count));
        list->_mId = id;
        list->paging = ChatPaging::Open(count);
        store.GetDbTenData(id, list->paging.firstId, list->paging.lastId);
        page = store.GetTenMsgById(id);
    } catch (const SqliteException& e) {
        engine::Log::Error(std::string("chat: the conversation cannot be read: ") + e.what());
        return;
    }
    if (page != nullptr) {
        page->HasNewMsg = false;
        const UserData& user = UserData::GetInstance();
        for (const ChatData& line : page->m_chatList) {
            if (line.UID() == user.Uid())
                list->AddMsgItem(user.Uid(), user.Icon(), user.Sex(), line.Name(), line.Msg(), true);
            else
                list->AddMsgItem(m_Uid, m_SelIcon - 1, m_Sex, line.Name(), line.Msg(), false);
        }
    }
    SkipToBottomShow();
    engine::Log::Info(fmt::format("\n 个人聊天·消息数：{}, 当前页数：{}", count, count / 4));
}

void ChatUI::RemoveAllChat() {
    if (msgContent_) {
        engine::Transform& content = *msgContent_.Get();
        for (std::size_t i = 0; i < content.ChildCount(); ++i)
            engine::Object::Destroy(&content.GetChild(i)->GetGameObject());
    }
    if (MessagesManager* list = msgDrag.Get())
        list->RemoveAllChat();
}

void ChatUI::OnClick(engine::PointerEventData& eventData) {
    engine::Log::Info(
        fmt::format("\nx:===={}======y:==========={}=========", eventData.position.x, eventData.position.y));
    if (eventData.position.x >= 0.71f * static_cast<float>(engine::Screen::Width()) && !m_bLockScreen) {
        EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::chat);
        EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::minichat, std::any());
    }
}

void ChatUI::OnSend() {
    const std::string typed = input ? input->GetText() : std::string();
    engine::Log::Info(fmt::format("\nworldmsg:===={}======", typed));
    if (typed.empty()) {
        UIManager::GetInstance().ShowToastUI("不能发送空消息!!!", &GetTransform());
        return;
    }
    const std::string text = WordCheck::GetInstance().ReplIllegalStr(typed);
    const std::size_t limit = IsChineseCheck::GetInstance().checkString(text) ? kChineseLimit : kLatinLimit;
    if (engine::Utf16Length(text) > limit) {
        UIManager::GetInstance().ShowToastUI("输入字符长度超出限制，请重新输入!", &GetTransform());
        return;
    }
    if (m_SelId != 0) {
        SendPrivate(text);
        return;
    }
    RequestManager::SendMessageRequest(text, 0, engine::WeakCallback(this, [](ChatUI* self) {
                                           engine::Log::Info("\n====success======");
                                           if (self->input)
                                               self->input->SetText("");
                                           self->SkipToBottomShow();
                                       }));
}

void ChatUI::SendPrivate(const std::string& text) {
    MessagesManager* list = msgDrag.Get();
    const UserData& user = UserData::GetInstance();
    if (!UserHelper::GetInstance().IsConnected()) {
        // Nothing can go out: the line shows as failed and stays in the box.
        engine::Log::Warning("chat: no session; the private line is not sent");
        if (list)
            list->AddMsgItem(user.Uid(), user.Icon(), user.Sex(), PlayerName(), text, true,
                             MessagesManager::LineState::Failed);
        return;
    }
    const int number = list ? list->AddMsgItem(user.Uid(), user.Icon(), user.Sex(), PlayerName(), text, true,
                                               MessagesManager::LineState::Pending)
                            : 0;
    m_Pending.push_back({number, engine::Time::GameTime() + kConfirmSeconds});
    if (input)
        input->SetText("");
    SkipToBottomShow();
    const std::int64_t partner = m_SelId;
    const std::int64_t sender = user.Uid();
    const std::string name = PlayerName();
    engine::Ref<ChatUI> self(this);
    RequestManager::SendMessageRequest(text, partner, [self, number, partner, sender, name, text] {
        engine::Log::Info("\n====success======");
        // The server has the line: it belongs to the conversation, window or not.
        try {
            ChatDataManager::Instance().InsertDbDataByID(partner, sender, name, text);
        } catch (const SqliteException& e) {
            engine::Log::Error(std::string("chat: a sent line could not be stored: ") + e.what());
        }
        if (ChatUI* window = self.Get())
            window->OnLineConfirmed(number);
    });
}

void ChatUI::OnLineConfirmed(int number) {
    std::erase_if(m_Pending, [number](const Pending& p) { return p.number == number; });
    if (MessagesManager* list = msgDrag.Get()) {
        list->SetLineState(number, MessagesManager::LineState::Sent);
        list->paging.LineAdded();
    }
    SkipToBottomShow();
}

void ChatUI::Update() {
    if (m_Pending.empty())
        return;
    const bool connected = UserHelper::GetInstance().IsConnected();
    const double now = engine::Time::GameTime();
    std::erase_if(m_Pending, [&](const Pending& p) {
        if (connected && now < p.deadline)
            return false;
        engine::Log::Warning(connected ? "chat: a private line got no answer in time; marked failed"
                                       : "chat: the session dropped before a private line was answered");
        if (MessagesManager* list = msgDrag.Get())
            list->SetLineState(p.number, MessagesManager::LineState::Failed);
        return true;
    });
}

void ChatUI::SkipToBottomShow() {
    if (!IsActiveAndEnabled())
        return;
    // Set after one rendered frame, and once more in the next, when the layout has taken in the
    // bubbles of the frame before.
    auto frames = std::make_shared<int>(0);
    engine::Ref<engine::ScrollRect> view = scroll;
    engine::Ref<engine::Scrollbar> scrollbar = bar;
    StartTask([frames, view, scrollbar] {
        if ((*frames)++ == 0)
            return true;
        if (engine::ScrollRect* target = view.Get())
            target->SetVerticalNormalizedPosition(0.01f);
        if (engine::Scrollbar* b = scrollbar.Get())
            engine::Log::Info(fmt::format("\n bar value: {}", b->Value()));
        return *frames < 3;
    });
}

void ChatUI::ShowRedDot(std::int64_t id, bool show) {
    for (const auto& held : m_Rows)
        if (ChatRow* row = held.Get(); row && row->ID() == id)
            row->ShowRedDot(show);
}

std::vector<ChatRow*> ChatUI::Rows() const {
    std::vector<ChatRow*> rows;
    for (const auto& held : m_Rows)
        if (ChatRow* row = held.Get())
            rows.push_back(row);
    return rows;
}

void RegisterChatScreens() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ChatUI>("ChatUI")
        .Field("item_template_", &ChatUI::item_template_)
        .Field("content_", &ChatUI::content_)
        .Field("msgContent_", &ChatUI::msgContent_)
        .Field("bar", &ChatUI::bar)
        .Method("OpenOnPartner", &ChatUI::OpenOnPartner);
    registry.Register<ChatRow>("ChatRow");
    registry.Register<MsgRow>("MsgRow");
    registry.Register<MessagesManager>("MessagesManager");
    registry.Register<MiniChatUI>("MiniChatUI")
        .Field("item_template_", &MiniChatUI::item_template_)
        .Field("content_", &MiniChatUI::content_)
        .Field("bar", &MiniChatUI::bar)
        .Method("RemoveItem", static_cast<void (MiniChatUI::*)()>(&MiniChatUI::RemoveItem));
    registry.Register<EmailUIMethod>("EmailUIMethod");
    registry.Register<EmailRow>("EmailRow");
}
