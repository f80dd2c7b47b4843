/*
 * Runs a strip of at most six text rows that are recycled. Start queues inactive rows, AddMsgItem
 * moves them into content_ one at a time, and once six are there it rewrites the first child and
 * sends it to the end. World lines take this path both from the store at start and later through
 * the NoticeView; private lines just start the marker's blink. Rows have to be queued before the
 * first line is added, because a line that finds no row is dropped.
 */
#include "social/MiniChatUI.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/WeakCallback.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/SqliteHelper.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalManager.h"
#include "foundation/NormalEvent.h"
#include "net/RequestManager.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"
#include "social/ChatNoticeReceiver.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIType.h"

// Passes notices on through a weak handle, so one that comes after the ticker is gone does
// nothing.
class MiniChatUI::NoticeView final : public IChatNoticeView {
public:
    explicit NoticeView(MiniChatUI* ticker) : m_Ticker(ticker) {}
    void OnWorldChat(const ChatData& line) override {
        if (MiniChatUI* ticker = m_Ticker.Get())
            ticker->UpdateWorldChat(line.Name(), line.Msg());
    }
    void OnPrivateChat(std::int64_t, const ChatData&) override {
        if (MiniChatUI* ticker = m_Ticker.Get())
            ticker->UpdateChat();
    }

private:
    engine::Ref<MiniChatUI> m_Ticker;
};

MiniChatUI::~MiniChatUI() = default;

std::string MiniChatUI::FormatLine(const std::string& strName, const std::string& strText) {
    return fmt::format("<color=#FFFFFFFF>{}：</color><color=#FEEBBAFF>{}</color>",
                       engine::RichText::Escape(strName), engine::RichText::Escape(strText));
}

void MiniChatUI::Start() {
    // The copies wait under the ticker and not under content_, because AddMsgItem counts
    // content_'s children to decide between a fresh row and a reused one. Without a template no
    // rows are queued.
    if (engine::GameObject* source = item_template_.Get()) {
        for (int i = 0; i < kRows; ++i) {
            engine::GameObject* row = engine::Object::Instantiate(*source, &GetTransform(), false);
            row->SetName(fmt::format("item{}", i));
            row->SetActive(false);
            msgQueue.emplace_back(row);
        }
    }
    GetTransform().SetSiblingIndex(1);
    m_View = std::make_shared<NoticeView>(this);
    ChatNoticeReceiver::GetInstance().Attach(m_View);
    UIEventTrigger::Get(&GetGameObject(), true)->onClick =
        engine::WeakCallback(this, [](MiniChatUI* self, engine::GameObject* obj) { self->OnChat(obj); });
    InitWorldChat();
    GetOffLineMsg();
    if (engine::Scrollbar* scrollbar = bar.Get()) {
        if (engine::GameObject* parent = scrollbar->GetGameObject().Parent())
            if (auto* view = parent->GetComponent<engine::ScrollRect>())
                view->SetVertical(false);
        // The value is written back without notifying, so the listener does not set itself off
        // again.
        engine::Ref<engine::Scrollbar> held(scrollbar);
        scrollbar->onValueChanged.AddListener([held](float) {
            if (engine::Scrollbar* b = held.Get())
                b->SetValueWithoutNotify(0.0f);  // the strip stays at its bottom
        });
    }
}

void MiniChatUI::InitWorldChat() {
    const std::vector<ChatData>& lines = ChatDataManager::Instance().GetWorldMsgs();
    for (std::size_t i = 0; i < lines.size(); ++i)
        AddMsgItem(lines[i].Name(), lines[i].Msg(), i + 1 == lines.size());
}

namespace {

void SetLine(engine::GameObject& row, const std::string& markup) {
    if (engine::Transform* child = row.GetTransform().Find("Text"))
        if (auto* text = child->GetGameObject().GetComponent<engine::Text>())
            text->SetText(markup);
}

}  // namespace

void MiniChatUI::AddMsgItem(const std::string& strName, const std::string& strText, bool isLoadFinish) {
    engine::RectTransform* content = content_.Get();
    if (content == nullptr)
        return;
    const std::string line = FormatLine(strName, strText);
    if (content->ChildCount() >= kRows) {
        engine::Transform* oldest = content->GetChild(0);
        SetLine(oldest->GetGameObject(), line);
        RefreshScroll(*oldest);
        return;
    }
    engine::Ref<engine::GameObject> row;
    if (!msgQueue.empty()) {
        row = msgQueue.front();
        msgQueue.pop_front();
    }
    // There is no row when the queue is empty or when the queued object has been destroyed.
    if (!row) {
        engine::Log::Error(fmt::format("\n item is null !!! + {}", content->ChildCount()));
        return;
    }
    engine::Log::Info("\n item name:" + row->Name());
    row->GetTransform().SetParent(content, false);
    row->SetActive(true);
    SetLine(*row.Get(), line);
    if (isLoadFinish)
        onRefreshToBottom();
}

// Moving the row to the last place keeps the children in order of age, so that AddMsgItem finds
// the oldest at child 0 next time. Without content_ the height counts as 0.
void MiniChatUI::RefreshScroll(engine::Transform& trans) {
    const float height = content_ ? content_->Size().y : 0.0f;
    trans.SetLocalPosition({trans.LocalPosition().x, height, 0.0f});
    trans.SetAsLastSibling();
}

void MiniChatUI::onRefreshToBottom() {
    engine::Ref<engine::Scrollbar> held = bar;
    engine::Scrollbar* scrollbar = held.Get();
    if (scrollbar == nullptr)
        return;
    // The tween runs over later frames, so getter and setter check the weak handle on each call.
    // It starts from 0.5 whatever the current value and ends at 0, the strip's bottom, after 0.1
    // seconds.
    engine::Tweens::To([held] { return held ? held->Value() : 0.0f; },
                       [held](float value) {
                           if (held)
                               held->SetValue(value);
                       },
                       0.0f, 0.1f)
        .From(0.5f)
        .SetEase(engine::Ease::Flash)
        .SetLink(scrollbar);
}

// The first event leads to the end of this object, so no member may be used after it.
void MiniChatUI::OnChat(engine::GameObject*) {
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::minichat);
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::chat, std::any());
}

void MiniChatUI::UpdateWorldChat(const std::string& name, const std::string& msg) {
    engine::Log::Info(fmt::format("\nworldmsg:===={}======", msg));
    AddMsgItem(name, msg, true);
}

void MiniChatUI::UpdateChat() {
    // A line parked during a battle makes no blink; it is stored when the lobby returns.
    if (GlobalManager::GameStatus() == GameStatus::Login)
        Blink();
}

void MiniChatUI::Blink() {
    if (m_Blink.IsActive())
        return;  // one endless blink says it all
    engine::Transform* marker = GetTransform().Find("Image");
    auto* image = marker ? marker->GetGameObject().GetComponent<engine::Image>() : nullptr;
    if (image == nullptr)
        return;
    // Each round fades the marker to alpha 0 in one second and then starts over; -1 repeats this
    // without end.
    m_Blink = engine::Tweens::Fade(*image, 0.0f, 1.0f).SetLoops(-1, engine::LoopType::Restart);
}

void MiniChatUI::GetOffLineMsg() {
    if (!UserData::GetInstance().HasNewChat())
        return;
    engine::Ref<MiniChatUI> self(this);
    RequestManager::GetOffLineChat([self](RequestManager::List<SprotoType::UserChat> list) {
        // The flag is cleared when the reply comes and not when the request goes out, so without a
        // reply it stays set and a later start asks again.
        UserData::GetInstance().SetHasNewChat(false);
        if (list != nullptr) {
            // The lines belong to the store whether the ticker is still there or not.
            ChatDataManager& store = ChatDataManager::Instance();
            for (const auto& entry : *list) {
                if (entry == nullptr || entry->role() == nullptr)
                    continue;
                const SprotoType::Role& role = *entry->role();
                // A failed database write is logged for this sender alone: its lines are still
                // added below, and the loop goes on to the next sender.
                try {
                    store.InsertDbDataByID(role.uid(), role.uid(), role.name(), entry->chat().get());
                } catch (const SqliteException& e) {
                    engine::Log::Error(std::string("chat: offline lines could not be stored: ") + e.what());
                }
                if (entry->chat() != nullptr)
                    for (const auto& line : *entry->chat())
                        if (line != nullptr)
                            store.AddMsgByID(role.uid(), role.uid(), role.name(), line->msg());
            }
        }
        if (MiniChatUI* ticker = self.Get())
            ticker->Blink();
    });
}

// Rows already shown have left the queue and stay as they are; action runs last, when the queue is
// empty.
void MiniChatUI::RemoveItem(std::function<void()> action) {
    for (auto& row : msgQueue)
        if (row)
            engine::Object::Destroy(row.Get());
    msgQueue.clear();
    if (action)
        action();
}
