/*
 * Backs the settings panel: two toggles for music and sound effects, and the handlers of its
 * buttons. Awake copies the stored settings into the toggles and then starts listening. From there
 * a change runs from the toggle into isOpenMusic or isOpenSound, on to StorageData and, for music,
 * to SoundManager. The button handlers are independent of one another, except that onGuide ends in
 * onClose.
 */
#include "ui/SettingUIMethod.h"

#include <any>

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/WeakCallback.h"

#include "data/StorageData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/GlobalManager.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "foundation/SoundManager.h"
#include "ui/UIType.h"

namespace {

const char* Word(bool value) {
    return value ? "True" : "False";
}

// A toggle that is not set reads as off.
bool IsOn(const engine::Ref<engine::Toggle>& toggle) {
    return toggle && toggle->IsOn();
}

}  // namespace

void SettingUIMethod::Awake() {
    Init();
    StorageData& storage = StorageData::GetInstance();
    if (isMusic) {
        // Set without notifying, and before the listener is added, so opening the panel does not
        // run onOffMusic, which would restart or stop the music and write the setting back. Only a
        // stored 1 shows as on.
        isMusic->SetIsOnWithoutNotify(storage.PlayMusic() == 1);
        isMusic->onValueChanged.AddListener(
            engine::WeakCallback(this, [](SettingUIMethod* self, bool) { self->onOffMusic(); }));
    }
    if (isSounds) {
        isSounds->SetIsOnWithoutNotify(storage.PlaySound() == 1);
        isSounds->onValueChanged.AddListener(
            engine::WeakCallback(this, [](SettingUIMethod* self, bool) { self->onOffAudio(); }));
    }
    // On this channel the logout entry is hidden, so the player cannot reach onLogout through it.
    if (PlatformUtils::CurrentPlatform() == "QB_XIAOMI") {
        if (engine::Transform* logout = GetTransform().Find("settingLayer/GO_logout"))
            logout->GetGameObject().SetActive(false);
    }
}

void SettingUIMethod::Start() {
    engine::Log::Info(std::string("\n========== isOpenMusic ========== ") + Word(isOpenMusic));
    engine::Log::Info(std::string("\n========== isOpenSound ========== ") + Word(isOpenSound));
    engine::Log::Info(std::string("\n=== 是否开启音乐：") + Word(IsOn(isMusic)));
    engine::Log::Info(std::string("\n=== 是否开始音效：") + Word(IsOn(isSounds)));
    if (engine::Transform* layer = GetTransform().Find("settingLayer")) {
        // The layer's own z scale is kept throughout; only x and y are animated.
        const float z = layer->LocalScale().z;
        layer->SetLocalScale({0.5f, 0.5f, z});
        engine::Tweens::Scale(*layer, {1.0f, 1.0f, z}, 0.2f).From({0.8f, 0.8f, z});
    }
}

void SettingUIMethod::onOffMusic() {
    // The state is read from the toggle, not from the event's bool, which the listener drops.
    isOpenMusic = IsOn(isMusic);
    StorageData& storage = StorageData::GetInstance();
    if (isOpenMusic) {
        storage.SetPlayMusic(1);
        SoundManager::GetInstance().PlayMusic("main");
    } else {
        storage.SetPlayMusic(0);
        SoundManager::GetInstance().PlayStop();
    }
    // The click depends on the sound effects setting, not on music, so it can be heard even as the
    // music is switched off.
    if (isOpenSound)
        SoundManager::GetInstance().PlaySound("press");
    engine::Log::Info(std::string("\n========== 你点击了音乐按钮 ==========") + Word(IsOn(isMusic)));
}

void SettingUIMethod::onOffAudio() {
    // Tested before isOpenSound is updated, so the click follows the old state: going from on to
    // off still plays it, going from off to on does not.
    if (isOpenSound)
        SoundManager::GetInstance().PlaySound("press");
    isOpenSound = IsOn(isSounds);
    StorageData::GetInstance().SetPlaySound(isOpenSound ? 1 : 0);
    engine::Log::Info(std::string("\n========== 你点击了音效按钮 ==========") + Word(IsOn(isSounds)));
}

void SettingUIMethod::onGuide() {
    engine::Log::Info("\n========== 你点击了新手指引按钮. ==========");
    // The guide is requested first with an empty parameter; onClose then hides the settings and
    // plays the press sound, so none is played here.
    EventsDispatcher::TriggerEvent(NormalEvent::ShowUI, UIType::guide, std::any());
    onClose();
}

void SettingUIMethod::onClose() {
    engine::Log::Info("\n========== 你点击了关闭按钮. ==========");
    EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::setting);
    SoundManager::GetInstance().PlaySound("press");
}

void SettingUIMethod::onLogout() {
    engine::Log::Info("\n========== 你点击了切换用户按钮. ==========");
    const std::string& channel = PlatformUtils::CurrentPlatform();
    // Three channels get a logout call of their own in the host; any other goes straight to the
    // steps below, which all channels share.
    if (channel == "QB_TENCENT")
        PlatformUtils::CallJava("onUserLogout");
    else if (channel == "QB_UC")
        PlatformUtils::CallJava("onLogout");
    else if (channel == "QB_OPPO")
        PlatformUtils::CallJavaStatic("oppoLogin", "LoginUI(Clone)", "LoginFromAndroid");
    // The host's switch-login with no parameters: forget them and log in again.
    PlatformUtils::LoginParams.clear();
    // Comes after the clearing, so the new login starts without the old parameters.
    GlobalManager::ReLogin();
}

void SettingUIMethod::onOperate() {
    engine::Log::Info("\n========== 你点击了语言按钮. ==========");
    StorageData::GetInstance().SetLanguage("Chinese");
    SoundManager::GetInstance().PlaySound("press");
}

void SettingUIMethod::onBindPhone() {
    engine::Log::Info("\n========== 你点击了绑定手机按钮 ==========");
    SoundManager::GetInstance().PlaySound("press");
}

void SettingUIMethod::onAbout() {
    engine::Log::Info("\n========== 你点击了关于我们按钮. ==========");
    SoundManager::GetInstance().PlaySound("press");
}
