/*
 * Shows the lines of the selected chat as bubbles, copied from two templates that load separately:
 * one for the player's own lines, one for others. AddMsgItem numbers a line and either queues it
 * or lets MakeBubble build it, and the number later finds its state and its bubble. New lines come
 * in from ChatNoticeReceiver through NoticeView; stored private ones come up to four at a time
 * from ChatDataManager when OnEndDrag moves the ChatPaging window. Update trims old bubbles, and
 * RemoveAllChat empties the list before another page is drawn.
 */
#include "social/MessagesManager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/WeakCallback.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/SqliteHelper.h"
#include "data/UserData.h"
#include "data/UserDetailInfo.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/LoadManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/WordCheck.h"
#include "net/RequestManager.h"
#include "social/ChatDataManager.h"
#include "social/ChatNoticeReceiver.h"
#include "social/ChatUI.h"
#include "ui/UIManager.h"

ChatPaging ChatPaging::Open(int count) {
    // The window covers the newest four rows: 10 rows give 6 to 9 on page 2. With fewer than four
    // firstId goes below zero, as in -2 to 1 for 2 rows, so later uses raise it to 0.
    ChatPaging page;
    page.MAX_COUNT = count;
    page.indexPage = count / 4;
    page.lastId = count - 1;
    page.firstId = page.lastId - 3;
    return page;
}

void ChatPaging::Older() {
    indexPage -= 1;
    // The new page ends just before the old one: 6 to 9 becomes 2 to 5, then 0 to 1. HasOlder has
    // to be asked first, since a step back from row 0 would give a lastId of -1.
    lastId = std::max(firstId, 0) - 1;
    firstId = std::max(0, lastId - 3);
}

void ChatPaging::Newer() {
    indexPage += 1;
    firstId = lastId + 1;
    lastId = std::min(MAX_COUNT - 1, firstId + 3);
}

void ChatPaging::LineAdded() {
    // Must run before the count grows: a window at the end takes the line in, so 6 to 9 of 10
    // becomes 6 to 10 of 11. An older page keeps its rows.
    if (lastId == MAX_COUNT - 1)
        lastId += 1;
    MAX_COUNT += 1;
}

// The sign is lost here, so callers judge the direction themselves. Half of kPageDragPixels gives
// 0 and one and a half gives 2.
int DragSteps(float distance) {
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::fabs(distance) / MessagesManager::kPageDragPixels));
}

// The list's door to the run-long notice receiver: held by the list, attached weakly, so the
// receiver drops it when the list goes.
class MessagesManager::NoticeView final : public IChatNoticeView {
public:
    explicit NoticeView(MessagesManager* list) : m_List(list) {}
    void OnWorldChat(const ChatData& line) override {
        if (MessagesManager* list = m_List.Get())
            list->UpdateWorldChat(line.UID(), line.Sex(), line.Icon(), line.Name(), line.Msg());
    }
    void OnPrivateChat(std::int64_t partner, const ChatData& line) override {
        if (MessagesManager* list = m_List.Get())
            list->UpdateChat(partner, line.Name(), line.Msg());
    }

private:
    engine::Ref<MessagesManager> m_List;
};

MessagesManager::MessagesManager() = default;
MessagesManager::~MessagesManager() = default;

void MessagesManager::Start() {
    // The content first: a template that arrives inside the load call makes the waiting bubbles.
    _scrollRect = GetGameObject().GetComponent<engine::ScrollRect>();
    if (engine::Transform* content = GetTransform().Find("Viewport/Content"))
        _content = engine::GetRectTransform(content->GetGameObject());
    m_View = std::make_shared<NoticeView>(this);
    ChatNoticeReceiver::GetInstance().Attach(m_View);
    LoadManager::CreateInstanceAutoRelease(
        kOtherTemplate, engine::WeakCallback(this, [](MessagesManager* self, engine::GameObject* object) {
            self->TemplateArrived(object, false);
        }));
    LoadManager::CreateInstanceAutoRelease(
        kOwnTemplate, engine::WeakCallback(this, [](MessagesManager* self, engine::GameObject* object) {
            self->TemplateArrived(object, true);
        }));
}

void MessagesManager::OnDestroy() {
    // Detached while m_View still holds the object, since the receiver is given its address.
    ChatNoticeReceiver::GetInstance().Detach(m_View.get());
    m_View.reset();
    for (auto& held : cacheQueue)
        if (held)
            engine::Object::Destroy(held.Get());
}

void MessagesManager::TemplateArrived(engine::GameObject* object, bool own) {
    if (object == nullptr) {
        engine::Log::Error(fmt::format("chat: the bubble template {} did not load; lines wait for it",
                                       own ? kOwnTemplate : kOtherTemplate));
        return;
    }
    // Kept inactive under the list, as a template only.
    object->GetTransform().SetParent(&GetTransform(), false);
    object->SetActive(false);
    (own ? m_item2 : m_item1) = object;
    cacheQueue.push_back(object);
    // Both templates are awaited even though one could serve some of the lines, so the waiting
    // lines appear in the order they were added.
    if (!TemplatesReady())
        return;
    while (!m_Waiting.empty()) {
        const Line line = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        MakeBubble(line);
    }
}

int MessagesManager::AddMsgItem(std::int64_t m_id, std::int64_t m_iconId, bool m_sex,
                                const std::string& strName, const std::string& strText, bool isMyself,
                                LineState state) {
    // The number lets a caller change the line's state later, whether or not its bubble exists
    // yet.
    Line line{m_NextNumber++, m_id, m_iconId, m_sex, strName, strText, isMyself, state};
    m_States[line.number] = state;
    // A line also waits when earlier ones are still queued, else it would overtake them.
    if (!TemplatesReady() || !m_Waiting.empty()) {
        m_Waiting.push_back(line);
        return line.number;
    }
    MakeBubble(line);
    return line.number;
}

void MessagesManager::MakeBubble(const Line& line) {
    engine::GameObject* source = line.isMyself ? m_item2.Get() : m_item1.Get();
    if (source == nullptr || !_content)
        return;
    engine::GameObject* item = engine::Object::Instantiate(*source, _content.Get(), false);
    item->SetActive(true);
    LoadingMsg(*item, line.id, line.iconId, line.sex, line.name, line.text, line.isMyself);
    // The state may have changed while the line waited: added as Pending and failed since, it must
    // come up as Failed.
    ShowState(*item, m_States.contains(line.number) ? m_States[line.number] : line.state);
    tempQueue.emplace_back(item);
    m_Numbered[line.number] = item;
}

namespace {

engine::Text* TextAt(engine::GameObject& root, std::string_view path) {
    engine::Transform* child = root.GetTransform().Find(path);
    return child ? child->GetGameObject().GetComponent<engine::Text>() : nullptr;
}

// Loads a sprite as the override picture of the image at path under root (nothing when missing).
void LoadPicture(engine::GameObject& root, std::string_view path, const std::string& sprite,
                 std::function<void(engine::Image&)> arrived = nullptr) {
    engine::Transform* child = root.GetTransform().Find(path);
    if (child == nullptr)
        return;
    // Weak, because the bubble can be trimmed or cleared before the picture arrives.
    engine::Ref<engine::Image> image(child->GetGameObject().GetComponent<engine::Image>());
    if (!image)
        return;
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        sprite, [image, arrived = std::move(arrived)](std::shared_ptr<engine::Sprite> picture) {
            if (!image || !picture)
                return;
            image->SetOverrideSprite(std::move(picture));
            if (arrived)
                arrived(*image.Get());
        });
}

}  // namespace

void MessagesManager::LoadingMsg(engine::GameObject& item, std::int64_t m_id, std::int64_t m_iconId,
                                 bool m_sex, const std::string& strName, const std::string& strText,
                                 bool isMyself) {
    engine::Text* name = TextAt(item, "Text_Name");
    if (name)
        name->SetText(strName);
    engine::Text* message = TextAt(item, "Text_Msg/Text");
    if (message) {
        // Chat texts are shown as they were typed, never as markup.
        message->SetSupportRichText(false);
        message->SetText(strText);
    }
    if (name)
        name->SetSupportRichText(false);
    if (isMyself && message) {
        const int fontSize = name ? name->FontSize() : message->FontSize();
        // A rough width, only compared with 350. At font size 24, 20 characters give 480 and the
        // text is held to 350; when checkString is false the estimate is halved to 240 and the
        // text keeps its preferred width. A character outside the basic plane counts twice.
        int w = static_cast<int>(engine::Utf16Length(strText)) * fontSize;
        if (!IsChineseCheck::GetInstance().checkString(strText))
            w /= 2;
        auto* fitter = message->GetGameObject().GetComponent<engine::ContentSizeFitter>();
        if (w > 350) {
            if (auto* rect = engine::GetRectTransform(message->GetGameObject()))
                rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 350.0f);
            // Left on PreferredSize, the fitter would set the width again and undo the 350.
            if (fitter)
                fitter->SetHorizontalFit(engine::ContentSizeFitter::FitMode::Unconstrained);
        } else if (fitter) {
            fitter->SetHorizontalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
        }
    }
    engine::Ref<MessagesManager> self(this);
    // Icons count from 0 and files from 1, so icon 3 loads portrait_04.png. The tap handler is
    // attached once the picture has arrived.
    LoadPicture(item, "Image_Head", fmt::format("Textures/ui/avatar/portrait_0{}.png", m_iconId + 1),
                [self, m_id, m_iconId, strName, m_sex, isMyself](engine::Image& head) {
                    auto* button = head.GetGameObject().GetComponent<engine::Button>();
                    if (button == nullptr)
                        return;
                    button->onClick.RemoveAllListeners();
                    button->onClick.AddListener([self, m_id, m_iconId, strName, m_sex, isMyself] {
                        if (MessagesManager* list = self.Get())
                            list->OnHeadTap(m_id, m_iconId, strName, m_sex, isMyself);
                    });
                });
    LoadPicture(item, "Image_Sex", fmt::format("Textures/ui/common/common/{}.png", m_sex ? "boy" : "girl"));
}

void MessagesManager::ShowState(engine::GameObject& bubble, LineState state) {
    engine::Text* label = TextAt(bubble, "Text_State");
    if (label == nullptr)
        return;
    label->GetGameObject().SetActive(state != LineState::Sent);
    label->SetText(state == LineState::Pending ? "发送中…" : state == LineState::Failed ? "发送失败" : "");
}

void MessagesManager::SetLineState(int number, LineState state) {
    const auto known = m_States.find(number);
    if (known == m_States.end())
        return;
    // Stored even when the bubble is not made yet; MakeBubble reads it then. The check of the held
    // reference below covers bubbles already destroyed by Update.
    known->second = state;
    if (const auto made = m_Numbered.find(number); made != m_Numbered.end() && made->second)
        ShowState(*made->second.Get(), state);
}

MessagesManager::LineState MessagesManager::GetLineState(int number) const {
    const auto known = m_States.find(number);
    return known == m_States.end() ? LineState::Sent : known->second;
}

void MessagesManager::OnHeadTap(std::int64_t m_id, std::int64_t m_iconId, const std::string& strName,
                                bool m_sex, bool isMyself) {
    engine::Log::Info(
        fmt::format("\n==== 查看 uid ====: {}", isMyself ? UserData::GetInstance().Uid() : m_id));
    // The callbacks below hold values and not the list, since hiding the chat may end it before
    // they have all run.
    RequestManager::GetUserDetailInfo(
        m_id, m_iconId, strName, m_sex, [m_id](std::shared_ptr<UserDetailInfo> info) {
            engine::Log::Info(fmt::format("\n 发送请求 id：{}", m_id));
            EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::chat);
            EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::minichat, std::any());
            UIManager::GetInstance().ShowUserInfoUI(std::string("chatui"), [m_id, info] {
                engine::Log::Info(fmt::format("\n 个人信息界面 id：{}", m_id));
                EventsDispatcher::TriggerEvent(NormalEvent::GetOtherUserInfo, std::any(info));
            });
        });
}

void MessagesManager::Update() {
    // Takes one bubble per frame, so a burst of three too many is gone after three frames.
    if (tempQueue.size() > kWorldBubbles && _isWorldChat) {
        engine::Object::Destroy(tempQueue.front().Get());
        tempQueue.pop_front();
        engine::Log::Info("\n 世界聊天 销毁 队列数");
    }
    if (tempQueue.size() > kPrivateBubbles && !_isWorldChat) {
        engine::Object::Destroy(tempQueue.front().Get());
        tempQueue.pop_front();
    }
}

void MessagesManager::UpdateWorldChat(std::int64_t uid, bool sex, std::int64_t icon, const std::string& name,
                                      const std::string& msg) {
    // A selected id of 0 means the world channel; with a partner open the line is not shown here.
    if (m_SelId != 0)
        return;
    engine::Log::Info(fmt::format("\nworldmsg:===={}======", msg));
    AddMsgItem(uid, icon, sex, name, msg, uid == UserData::GetInstance().Uid());
    SkipToBottomShow();
}

void MessagesManager::UpdateChat(std::int64_t partner, const std::string& name, const std::string& msg) {
    engine::Log::Info(fmt::format("\nmsg:===={}======", msg));
    if (partner != m_SelId || m_SelId == 0) {
        UpdateFriendStatus(partner);
        return;
    }
    // m_SelIcon counts from 1 while bubbles take icons from 0: 4 is passed as 3, and LoadingMsg
    // adds the 1 again.
    AddMsgItem(partner, m_SelIcon - 1, m_Sex, name, msg, false);
    // The line is on screen: its conversation is read.
    if (auto chat = ChatDataManager::Instance().GetTenMsgById(partner))
        chat->HasNewMsg = false;
    // Keeps the row count in step with the new line, or the next drag would compute its page from
    // an old total.
    paging.LineAdded();
    SkipToBottomShow();
}

ChatUI* MessagesManager::Window() const {
    return GetGameObject().GetComponentInParent<ChatUI>();
}

void MessagesManager::UpdateFriendStatus(std::int64_t id) {
    if (ChatUI* window = Window())
        window->ShowRedDot(id, true);
}

void MessagesManager::OnEndDrag(engine::PointerEventData& eventData) {
    // The scroll view on this object receives the same event itself.
    const float d = eventData.pressPosition.y - eventData.position.y;
    engine::Log::Info(fmt::format("\n OnEndDrag startPosY:{}, lastPosY:{} ", eventData.pressPosition.y,
                                  eventData.position.y));
    engine::Log::Info(fmt::format("\n OnEndDrag 滑动距离: {}", d));
    // A press at y 600 released at 200 gives d = 400: positive asks for older rows, negative for
    // newer ones. In the world chat the number of steps does not matter.
    const int steps = DragSteps(d);
    if (_isWorldChat) {
        ShowWorldChat(d > 0);
        return;
    }
    if (steps < 1)
        return;
    if (d > 0) {
        // Older and Newer do not refuse a step past the ends, so the test comes first.
        if (!paging.HasOlder()) {
            engine::Log::Info("\n 已是 初始数据 ");
            return;
        }
        ShowPersonChat(true);
    } else {
        if (!paging.HasNewer()) {
            engine::Log::Info("\n 已是 最新消息数据 ");
            return;
        }
        ShowPersonChat(false);
    }
}

void MessagesManager::ShowWorldChat(bool isDropdown) {
    (void)isDropdown;
    engine::Log::Info(fmt::format("\n 当前 消息数为:{}", ChatDataManager::Instance().GetWorldMsgs().size()));
}

void MessagesManager::ShowPersonChat(bool isDropdown) {
    if (isDropdown) {
        paging.Older();
        engine::Log::Info(fmt::format("\n 下拉 查看历史消息， firstId:{}", paging.firstId));
    } else {
        paging.Newer();
        engine::Log::Info(fmt::format("\n 上拉 查看更新消息， lastid:{}", paging.lastId));
    }
    RemoveAllChat();
    ChatDataManager& store = ChatDataManager::Instance();
    // The store's copy is cleaned before the read, so that rows of the page before do not mix with
    // those fetched next.
    store.CleanMsgByID(_mId);
    engine::Log::Info(fmt::format("\n firstId:{}, lastId：{}", paging.firstId, paging.lastId));
    std::shared_ptr<UserChat> page;
    try {
        store.GetDbTenData(_mId, paging.firstId, paging.lastId);
        page = store.GetTenMsgById(_mId);
    } catch (const SqliteException& e) {
        engine::Log::Error(std::string("chat: the page cannot be read: ") + e.what());
        return;
    }
    if (page == nullptr)
        return;
    engine::Log::Info(fmt::format("\n 当前消息数为：{}", page->m_chatList.size()));
    page->HasNewMsg = false;
    const UserData& user = UserData::GetInstance();
    // Rows 2 to 5 give 4, a start of -2 with an end of 1 gives 2, and an empty conversation with
    // end -1 gives 0.
    const int shown = std::max(0, paging.lastId - std::max(paging.firstId, 0) + 1);
    int added = 0;
    for (const ChatData& line : page->m_chatList) {
        if (added++ >= shown)
            break;  // a page never shows rows past lastId
        // Own lines take icon and sex from the current profile, the partner's from the selection;
        // only name and text come from the stored line.
        if (line.UID() == user.Uid())
            AddMsgItem(user.Uid(), user.Icon(), user.Sex(), line.Name(), line.Msg(), true);
        else
            AddMsgItem(_mId, m_SelIcon - 1, m_Sex, line.Name(), line.Msg(), false);
    }
}

void MessagesManager::RemoveAllChat() {
    // The templates hang under the list itself and not under the content, so they survive.
    if (_content) {
        engine::Transform& content = *_content.Get();
        for (std::size_t i = 0; i < content.ChildCount(); ++i)
            engine::Object::Destroy(&content.GetChild(i)->GetGameObject());
    }
    tempQueue.clear();
    // Waiting lines go as well, or they would turn up in the next page when a template arrives.
    // m_States is kept, so GetLineState still answers for removed lines.
    m_Waiting.clear();
    m_Numbered.clear();
}

void MessagesManager::SkipToBottomShow() {
    if (!IsActiveAndEnabled())
        return;
    // Set after one rendered frame, and once more in the next, when the layout has taken in the
    // bubbles of the frame before.
    auto frames = std::make_shared<int>(0);
    // The task may outlive the list, so it holds the scroll view weakly and shares the counter.
    engine::Ref<engine::ScrollRect> scroll = _scrollRect;
    StartTask([frames, scroll] {
        // The first run only counts, the second and third set the position, and the third ends the
        // task because the counter has reached 3.
        if ((*frames)++ == 0)
            return true;
        if (engine::ScrollRect* view = scroll.Get())
            view->SetVerticalNormalizedPosition(0.1f);
        return *frames < 3;
    });
}
