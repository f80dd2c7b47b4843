/*
 * Turns two server pushes, world chat and private chat, into store entries and view notifications.
 * Start registers one handler for each; the handler drops a push without its sender, files the
 * line with ChatDataManager or, for private lines, possibly in GlobalData's ChatCache, and then
 * tells the attached views. Views are held weakly, so a destroyed view falls out of the list the
 * next time it is walked.
 */
#include "social/ChatNoticeReceiver.h"

#include <algorithm>

#include "engine/core/Log.h"

#include "data/SqliteHelper.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalManager.h"
#include "net/UserHelper.h"
#include "net/protocol/SprotoType.h"
#include "social/ChatDataManager.h"

namespace {

void OnWorldNotice(ChatNoticeReceiver& receiver,
                   const std::shared_ptr<SprotoType::worldchatnotice::request>& push);
void OnChatNotice(ChatNoticeReceiver& receiver,
                  const std::shared_ptr<SprotoType::chatmsgnotice::request>& push);

}  // namespace

ChatNoticeReceiver& ChatNoticeReceiver::GetInstance() {
    static ChatNoticeReceiver instance;
    return instance;
}

// The handlers keep a raw this, so the receiver must outlive their registration; the instance from
// GetInstance is a static.
void ChatNoticeReceiver::Start() {
    auto& helper = UserHelper::GetInstance();
    helper.AddCallBack<SprotoType::worldchatnotice::request>(
        EmitType::SYNC_WORLDCHAT,
        [this](std::shared_ptr<SprotoType::worldchatnotice::request> push) { OnWorldNotice(*this, push); },
        true);
    helper.AddCallBack<SprotoType::chatmsgnotice::request>(
        EmitType::SYNC_CHAT,
        [this](std::shared_ptr<SprotoType::chatmsgnotice::request> push) { OnChatNotice(*this, push); },
        true);
}

void ChatNoticeReceiver::Attach(const std::weak_ptr<IChatNoticeView>& view) {
    const auto live = view.lock();
    if (live == nullptr) {
        return;
    }
    // A second Attach of the same view is ignored, so it is told of each line once.
    for (const auto& held : LiveViews()) {
        if (held == live) {
            return;
        }
    }
    m_Views.push_back(view);
}

void ChatNoticeReceiver::Detach(const IChatNoticeView* view) {
    std::erase_if(m_Views, [view](const std::weak_ptr<IChatNoticeView>& held) {
        const auto live = held.lock();
        return live == nullptr || live.get() == view;
    });
}

std::size_t ChatNoticeReceiver::ViewCount() {
    return LiveViews().size();
}

// Prunes expired entries and returns owning pointers as a snapshot, so a callback may attach or
// detach views without disturbing the loop that called it. If A detaches B while being told of a
// line, a B later in the snapshot still gets that line, but not the next one.
std::vector<std::shared_ptr<IChatNoticeView>> ChatNoticeReceiver::LiveViews() {
    std::vector<std::shared_ptr<IChatNoticeView>> live;
    std::erase_if(m_Views, [&live](const std::weak_ptr<IChatNoticeView>& held) {
        auto view = held.lock();
        if (view == nullptr) {
            return true;
        }
        live.push_back(std::move(view));
        return false;
    });
    return live;
}

// OnWorldNotice passes a local, so a view that wants to keep the line must copy it.
void ChatNoticeReceiver::NotifyWorld(const ChatData& line) {
    for (const auto& view : LiveViews()) {
        view->OnWorldChat(line);
    }
}

void ChatNoticeReceiver::NotifyPrivate(std::int64_t partner, const ChatData& line) {
    for (const auto& view : LiveViews()) {
        view->OnPrivateChat(partner, line);
    }
}

namespace {

void OnWorldNotice(ChatNoticeReceiver& receiver,
                   const std::shared_ptr<SprotoType::worldchatnotice::request>& push) {
    if (push == nullptr || push->role() == nullptr) {
        engine::Log::Error("chat: a world line without its sender is dropped");
        return;
    }
    const SprotoType::Role& role = *push->role();
    const ChatData line(role.uid(), role.sex(), role.icon(), role.name(), push->msg());
    // Both Instance and the account check can read the database and throw; catching here lets the
    // views get the line anyway.
    try {
        ChatDataManager::Instance().AddWordMsg(role.uid(), role.sex(), role.icon(), role.name(), push->msg());
    } catch (const SqliteException& e) {
        engine::Log::Error(std::string("chat: the chat store is not available: ") + e.what());
    }
    receiver.NotifyWorld(line);
}

void OnChatNotice(ChatNoticeReceiver& receiver,
                  const std::shared_ptr<SprotoType::chatmsgnotice::request>& push) {
    if (push == nullptr || push->role() == nullptr) {
        engine::Log::Error("chat: a private line without its sender is dropped");
        return;
    }
    const SprotoType::Role& role = *push->role();
    // Only in the Login status is the line stored at once; otherwise the push waits in the cache,
    // in the exact type SaveCachedChat casts to.
    if (GlobalManager::GameStatus() == GameStatus::Login) {
        try {
            ChatDataManager::Instance().StoreReceivedLine(role.uid(), role.uid(), role.name(), push->msg());
        } catch (const SqliteException& e) {
            // The store itself could not start: park the line for the next SaveChat.
            engine::Log::Error(std::string("chat: the line is parked, the chat store is not available: ") +
                               e.what());
            GlobalData::ChatCache().push_back(push);
        }
    } else {
        GlobalData::ChatCache().push_back(push);
    }
    // Reached on both paths, so views show the line whether it was stored or parked.
    const ChatData line(role.uid(), role.name(), push->msg());
    receiver.NotifyPrivate(role.uid(), line);
}

}  // namespace
