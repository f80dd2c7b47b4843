// The three-page beginner guide (screen type guide, template "Guide/GuideUI"). It starts on page 0
// with "bt_last" hidden; "bt_next" pages on and, on the last page (showing the start picture),
// clears the first-login flag and closes the guide; "bt_last" pages back. Each page shows its dot
// picture on and the others off ("guideShow/curpoint/img0".."img2"). The buttons play "press".
//
// Main thread only. Owned by its object; made when the screen opens, destroyed when it closes.
#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

class GuideUIMethod : public engine::Component {
public:
    static constexpr std::array<const char*, 2> bt_nextImg = {"Textures/ui/new_guidelines/xiayiye.png",
                                                              "Textures/ui/new_guidelines/start.png"};
    static constexpr std::array<const char*, 2> strArray = {"Textures/ui/new_guidelines/guidelines-on.png",
                                                            "Textures/ui/new_guidelines/guidelines-0ff.png"};
    static constexpr std::array<int, 3> list = {0, 1, 2};

    int index = 0;
    engine::Ref<engine::GameObject> guide;
    engine::Ref<engine::Button> bt_last;
    engine::Ref<engine::Button> bt_next;
    engine::Ref<engine::GameObject> img_one;
    engine::Ref<engine::GameObject> img_two;
    engine::Ref<engine::GameObject> img_three;

    void onBtLastEvent();
    void onBtNextEvent();
    void onShowGuide(bool isOne, bool isTwo, bool isThree);
    void onReplacePoint(int page);
    void onCurrentPoint();

protected:
    void Start() override;
};
