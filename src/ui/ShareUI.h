// The share screen (screen type share, template "Share/ShareUI") with its weekly diamond reward, and
// the share rules popup (screen type sharetips, template "Share/ShareTipsUI").
//
// The share screen shows the collectable diamonds and this week's count against the weekly cap of
// 70 ("share/Image_bg/Text_CurNum", "share/Image_Gem/Text", the bar m_Slider, not touchable); its
// buttons are wired in code with the click sound. Confirm hands the screenshot (persistent data +
// "/screenshot.png") to the host's static "share"; a screenshot that cannot be read is logged and
// told in a toast, and the host is not called. The host calls ShareSuccess back by name: it is the
// one method of ShareUI that host messages reach. It sends `share` and shows the tips box at once;
// the share count and the redraw follow the reply. Collect (only with something to collect) sends
// `recvsharebonus`; its reply adds exactly the waiting amount to this week's count and to the
// diamonds, and the waiting amount goes to 0.
//
// Main thread only. Owned by their objects; made when the screen opens, destroyed when it closes.
// Replies arriving after the screen closed still update the player's counters.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

class ShareUI : public engine::Component {
public:
    static constexpr std::int64_t kWeeklyCap = 70;

    engine::Ref<engine::Slider> m_Slider;

    void OnInfo();
    void OnConfirm();
    void ShareSuccess();
    void ShareSuccess(const std::string&) { ShareSuccess(); }
    void OnGet();
    void OnClose();
    void UpdateStatus();

protected:
    void Start() override;
};

class ShareTipsUI : public engine::Component {
public:
    void OnConfirm();

protected:
    void Start() override;
};

// The description popup (screen type desciption, template "Description/DescriptionUI"): its close
// button "uibg/bt_close" plays "press" and closes it; the panel "uibg" grows from half size in 0.1 s.
class DescriptionMethod : public engine::Component {
public:
    engine::Ref<engine::Button> bt_close;

    void onCloseEvent();

protected:
    void Start() override;
};
