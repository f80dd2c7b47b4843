// SignInRow: the week grid of the sign-in page (on its scroll view "Scroll View"): two rows of
// "Prefabs/UI/SignIn/listItem.prefab", Monday to Wednesday and Thursday to Sunday, each cell an
// instance of "Prefabs/UI/SignIn/signinRow.prefab" with its day's reward and, on today's cell while
// it is unsigned, the sign-in button.
//
// It derives from SignInOfWeek for the shared class-wide state and the crediting, but runs only its
// own start (initSignView) and has no per-frame step. It sets the shared sign-in state itself
// before it draws (RefreshSignState), so the order in which the window and the grid start does not
// matter.
//
// Thread: main thread only. Lifetime: owned by the scroll view's object; rows and cells that arrive
// after it is gone are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "shop/SignInOfWeek.h"

class SignInRow : public SignInOfWeek {
public:
    static constexpr const char* kRowTemplate = "Prefabs/UI/SignIn/listItem.prefab";
    static constexpr const char* kCellTemplate = "Prefabs/UI/SignIn/signinRow.prefab";
    static constexpr std::array<const char*, 7> weekArray{"星期一", "星期二", "星期三", "星期四",
                                                          "星期五", "星期六", "星期天"};

    SignInRow() : SignInOfWeek("SignInRow") {}

    engine::Ref<engine::GameObject> bt_detail;  // the reward button of the cell being drawn
    engine::Ref<engine::Image> img_detail;
    engine::Ref<engine::Text> lab_num;

    void initSignView();
    // Draws day cell obj (index 0 Monday .. 6 Sunday).
    void onSignofWeek(engine::GameObject* obj, std::int32_t index);
    // The reward of weekday type (Sunday 0) onto the cell being drawn.
    void onGetSignReward(std::int32_t type);
    // Draws every cell again from the shared state (a new day, a claim).
    void RedrawCells();

    // The cell of day index, once it has arrived; none before.
    engine::GameObject* Cell(std::int32_t index) const;

protected:
    void Start() override { initSignView(); }
    void Update() override {}

private:
    // The window root (the grid's fourth ancestor), else the grid itself.
    engine::Transform* WindowRoot();
    void OnSignClick();

    std::array<engine::Ref<engine::GameObject>, 7> m_Cells;
    std::int32_t m_NextDay = 0;  // the day index the next requested cell takes
};
