// The settings popup (screen type setting, template "Setting/SettingUI"): music and sound switches,
// the beginner guide, a language button, bind-phone and about buttons that only click, and the
// switch-user button that logs out through the distribution channel and goes back to login.
//
// When it is made the switches show the stored settings (set without notification, so nothing
// clicks or plays); on "QB_XIAOMI" the switch-user button ("settingLayer/GO_logout") is hidden.
// The buttons are bound in the template by method name, the switches in code. Each handler writes
// one line to the log. The music switch clicks only when the sound switch was turned on earlier
// during the same opening; turning the sound off clicks only in that case too.
//
// Main thread only. Owned by its object; made when the screen opens, destroyed when it closes.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

#include "foundation/HotFixBehaviour.h"

class SettingUIMethod : public HotFixBehaviour {
public:
    SettingUIMethod() : HotFixBehaviour("SettingUIMethod") {}

    engine::Ref<engine::Toggle> isMusic;
    engine::Ref<engine::Toggle> isSounds;
    bool isOpenMusic = false;
    bool isOpenSound = false;

    void onOffMusic();
    void onOffAudio();
    void onGuide();
    void onClose();
    void onLogout();
    void onOperate();
    void onBindPhone();
    void onAbout();

protected:
    void Awake() override;
    void Start() override;
};
