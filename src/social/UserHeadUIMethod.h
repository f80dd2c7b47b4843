// UserHeadUIMethod: the portrait chooser inside the profile screen (child "UserHeadUI"). Shows the
// eight portraits in rows of six, highlights the chosen one, and on confirmation stores the choice
// with `seticon` and shows it in the profile's portrait.
//
// The grid is rebuilt on every choice; rows and cells that arrive after a newer rebuild started are
// dropped (generation token), so exactly one cell is highlighted.
//
// Thread: main thread only. Lifetime: owned by the panel object, destroyed with the profile screen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/GameObject.h"

#include "foundation/HotFixBehaviour.h"
#include "social/ProfileHelpers.h"

class UserHeadUIMethod : public HotFixBehaviour {
public:
    UserHeadUIMethod() : HotFixBehaviour("UserHeadUIMethod") {}

    static constexpr std::string_view resPath = "Textures/ui/avatar/";
    static constexpr std::array<std::string_view, 8> strPath{
        "portrait_01.png", "portrait_02.png", "portrait_03.png", "portrait_04.png",
        "portrait_05.png", "portrait_06.png", "portrait_07.png", "portrait_08.png"};
    static constexpr std::string_view lightPath = "Textures/ui/userinfo/photo_selected.png";
    static constexpr std::string_view prePath = "UserHead/UserHead_bg/SV_headImg/Viewport/Content";

    // Rebuilds the grid with the highlight on portrait flag.
    void InitView(int flag);
    void RemoveAllListItem();
    // Shows portrait index in the cell obj; a click on its "bt_imghead" chooses it.
    void ShowHeadItemn(engine::GameObject* obj, int index);
    // The confirm button: sends seticon with the chosen portrait.
    void onClickAction(engine::GameObject* obj);
    // The close button: hides the panel and drops an unconfirmed choice.
    void onCloseEvent();

    int IconId() const { return iconId; }
    // The portrait id highlighted by the last rebuild.
    int Highlighted() const { return m_Highlighted; }

    engine::Ref<engine::GameObject> userHeadUI;
    int iconId = 0;

protected:
    void Awake() override { Init(); }
    void Start() override;

private:
    std::shared_ptr<ArrivalToken> m_Token = std::make_shared<ArrivalToken>();
    int m_Highlighted = -1;
};
