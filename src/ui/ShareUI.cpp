/*
 * Drives three popups whose components find their parts by path at start and then react to clicks.
 * The share screen keeps no counters of its own: UpdateStatus draws what UserData holds, and a
 * server reply first changes UserData and then calls Redraw. Confirming only hands the picture to
 * the host; the counters move later, when ShareSuccess or OnGet gets its reply.
 */
#include "ui/ShareUI.h"

#include <any>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/SoundManager.h"
#include "net/RequestManager.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

engine::GameObject* At(engine::Component& owner, const char* path) {
    engine::Transform* found = owner.GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
}

void SetLabel(engine::Component& owner, const char* path, const std::string& text) {
    if (engine::GameObject* object = At(owner, path)) {
        if (auto* label = object->GetComponent<engine::Text>())
            label->SetText(text);
    }
}

// Wires a button of owner through UIEventTrigger with the click sound.
template <class T>
void Wire(T& owner, const char* path, void (T::*handler)()) {
    // Get returns null for a missing button, which is then left unwired. Assigning onClick
    // replaces earlier handlers, so wiring twice still gives one call per click.
    if (UIEventTrigger* trigger = UIEventTrigger::Get(At(owner, path), true))
        trigger->onClick = [self = engine::Ref<T>(&owner), handler](engine::GameObject*) {
            if (self)
                (self.Get()->*handler)();
        };
}

// Redraws the share screen when it is still open.
void Redraw() {
    // A reply can arrive when the screen is gone, so the screen is looked up here rather than
    // captured by the request.
    if (engine::GameObject* screen = UIManager::GetInstance().GetUnderUI(UIType::share)) {
        if (auto* share = screen->GetComponent<ShareUI>())
            share->UpdateStatus();
    }
}

}  // namespace

void ShareUI::Start() {
    if (m_Slider)
        m_Slider->SetInteractable(false);
    Wire(*this, "share/Button_Info", &ShareUI::OnInfo);
    Wire(*this, "share/Button_Confirm", &ShareUI::OnConfirm);
    Wire(*this, "share/Button_Get", &ShareUI::OnGet);
    Wire(*this, "share/Button_Close", &ShareUI::OnClose);
    UpdateStatus();
}

void ShareUI::UpdateStatus() {
    const UserData& user = UserData::GetInstance();
    // The three numbers are the waiting diamonds, this week's count and the cap: 10 waiting with
    // 35 counted reads 10/35/70.
    SetLabel(
        *this, "share/Image_bg/Text_CurNum",
        fmt::format(
            "本周已领<color=#3300ffff>{0}/</color><color=#ff0000ff>{1}/</color><color=#000000>{2}</color>",
            user.ShareRecvNum(), user.ShareCurRecvNum(), kWeeklyCap));
    SetLabel(*this, "share/Image_Gem/Text", std::to_string(user.ShareRecvNum()));
    if (engine::GameObject* get = At(*this, "share/Button_Get")) {
        if (auto* button = get->GetComponent<engine::Button>())
            button->SetInteractable(user.ShareRecvNum() > 0);
    }
    // Both sides are cast before dividing, since integer division would give 0 until the cap is
    // reached; 35 of 70 sets the bar to 0.5.
    if (m_Slider)
        m_Slider->SetValueWithoutNotify(static_cast<float>(user.ShareCurRecvNum()) /
                                        static_cast<float>(kWeeklyCap));
}

void ShareUI::OnInfo() {
    engine::Log::Info("\n==========OnInfo==========");
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::sharetips, std::any());
}

void ShareUI::OnConfirm() {
    engine::Log::Info("\n==========OnConfirm==========");
    const std::string path = engine::Application::PersistentDataPath() + "/screenshot.png";
    engine::Log::Info(path);
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (file)
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Stream-buffer iterators leave the stream's state alone, so !file still means that opening
    // failed; a file that opens but holds nothing needs the second test.
    if (!file || bytes.empty()) {
        engine::Log::Error(fmt::format("share: the screenshot {} cannot be read; nothing is shared", path));
        UIManager::GetInstance().ShowToastUI("截图读取失败，无法分享");
        return;
    }
    PlatformUtils::CallJavaStatic("share", std::move(bytes));
}

void ShareUI::ShareSuccess() {
    RequestManager::ShareSuccess([] {
        UserData& user = UserData::GetInstance();
        user.SetShareNum(user.ShareNum() + 1);
        Redraw();
    });
    UIManager::GetInstance().ShowTipsOneUI("分享成功!");
}

void ShareUI::OnGet() {
    // The click comes through UIEventTrigger, which does not look at the button's interactable
    // state, so a click on the disabled button is stopped here.
    if (UserData::GetInstance().ShareRecvNum() <= 0)
        return;
    engine::Log::Info("\n==========OnGet==========");
    RequestManager::GetShareBonus([] {
        UserData& user = UserData::GetInstance();
        // Read when the reply arrives and before it is cleared below: 10 waiting turns a week's
        // count of 35 into 45 and adds 10 diamonds.
        const std::int64_t waiting = user.ShareRecvNum();
        user.SetShareCurRecvNum(user.ShareCurRecvNum() + waiting);
        user.SetDiamond(user.Diamond() + waiting);
        user.SetShareRecvNum(0);
        Redraw();
    });
}

void ShareUI::OnClose() {
    UIManager::GetInstance().HideUI(UIType::share);
    engine::Log::Info("\n==========OnClose==========");
}

void ShareTipsUI::Start() {
    Wire(*this, "tips/confirm", &ShareTipsUI::OnConfirm);
}

void ShareTipsUI::OnConfirm() {
    UIManager::GetInstance().HideUI(UIType::sharetips);
    engine::Log::Info("\n==========OnConfirm==========");
}

void DescriptionMethod::Start() {
    if (engine::GameObject* close = At(*this, "uibg/bt_close")) {
        bt_close = close->GetComponent<engine::Button>();
        if (bt_close)
            bt_close->onClick.AddListener([self = engine::Ref<DescriptionMethod>(this)] {
                if (self)
                    self->onCloseEvent();
            });
    }
    if (engine::GameObject* panel = At(*this, "uibg")) {
        // The half scale is also set directly, so the panel is already small before the tween
        // takes its first step.
        panel->GetTransform().SetLocalScale({0.5f, 0.5f, 0.0f});
        engine::Tweens::Scale(panel->GetTransform(), {1.0f, 1.0f, 1.0f}, 0.1f).From({0.5f, 0.5f, 0.0f});
    }
}

// This button uses a plain listener instead of UIEventTrigger, so the click sound has to be played
// here.
void DescriptionMethod::onCloseEvent() {
    engine::Log::Info("\n ======= onCloseEvent =======");
    SoundManager::GetInstance().PlaySound("press");
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::desciption);
}
