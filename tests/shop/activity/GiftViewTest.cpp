// The gift detail popup as the activity window opens it: every tap opens one more popup, each
// background closes its own, and a popup whose template arrives late is still filled.
#include "ActivityFixture.h"
#include "shop/SignInOfWeek.h"
#include "shop/SignInRow.h"
#include "ui/UIType.h"

namespace {

// Drives the gift detail popups of a sign-in window opened on a Saturday noon, finding them as
// direct children of that window. The sign-in page has to be shown first, because the reward
// button that gets tapped sits in the first cell of its grid. One test opens two popups from the
// same button, reads their labels and closes them one by one. The other holds the template back in
// the fixture's loader, taps, and reads the labels once it is released.
constexpr std::int64_t kSatNoon = 1797681600000;  // UTC

class GiftViewTest : public ActivityFixture {
protected:
    // The clock is set before the window opens, and onSigninEvent has to run before the grid's
    // cells are looked up. A failed ASSERT here makes googletest skip the test body, so the tests
    // use reward without a check.
    void SetUp() override {
        ActivityFixture::SetUp();
        SetServerClock(kSatNoon);
        UIManager::GetInstance().ShowSigninUI();
        Tick();
        engine::GameObject* root = UIManager::GetInstance().GetUnderUI(UIType::signin);
        ASSERT_NE(root, nullptr);
        window = root->GetComponent<SignInOfWeek>();
        window->onSigninEvent();
        Tick();
        SignInRow* grid = root->GetComponentInChildren<SignInRow>(true);
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->Cell(0), nullptr);
        reward = &grid->Cell(0)->GetTransform().Find("bt_detail")->GetGameObject();  // Monday: 800 coins
    }
    // Searches afresh on every call and returns a snapshot in child order; after a popup closes,
    // its pointer in an older snapshot must not be followed.
    std::vector<engine::GameObject*> Popups() const {
        std::vector<engine::GameObject*> found;
        engine::Transform& root = window->GetTransform();
        for (std::size_t i = 0; i < root.ChildCount(); ++i)
            if (root.GetChild(i)->GetGameObject().Name() == "GiftViewUI(Clone)")
                found.push_back(&root.GetChild(i)->GetGameObject());
        return found;
    }
    static std::string Label(engine::GameObject* popup, const char* path) {
        return TextOf(&popup->GetTransform().Find(path)->GetGameObject());
    }
    // Hands the pointer-up straight to this popup's own background trigger, so no hit test decides
    // between overlapping popups.
    static void ReleaseOver(engine::GameObject* popup) {
        engine::PointerEventData data;
        popup->GetTransform()
            .Find("giftview_bg")
            ->GetGameObject()
            .GetComponent<UIEventTrigger>()
            ->OnPointerUp(data);
    }

    SignInOfWeek* window = nullptr;
    engine::GameObject* reward = nullptr;
};

TEST_F(GiftViewTest, EachTapOpensOnePopupAndEachBackgroundClosesItsOwn) {
    Click(reward);
    Click(reward);
    Tick();
    auto popups = Popups();
    ASSERT_EQ(popups.size(), 2u);
    for (engine::GameObject* popup : popups) {
        EXPECT_EQ(Label(popup, "giftview/lab_giftTitle"), "金币");
        EXPECT_EQ(Label(popup, "giftview/lab_giftDetail"), SignInOfWeek::kCurrencyDetail);
        EXPECT_EQ(Label(popup, "giftview/lab_giftGetPath"), SignInOfWeek::kCurrencyWay);
    }
    // The second popup closes first: a handler that closed the first popup it found would fail the
    // pointer comparison below.
    ReleaseOver(popups[1]);
    Tick();
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0], popups[0]);
    ReleaseOver(popups[0]);
    Tick();
    EXPECT_TRUE(Popups().empty());
}

TEST_F(GiftViewTest, APopupWhoseTemplateArrivesLateIsStillFilled) {
    // Switched after SetUp, so the window is already complete and the popup's template is what has
    // to wait.
    m_Loader.Synchronous = false;
    Click(&window->signinUI->GetTransform().Find("thirdday_gif/bt_axe")->GetGameObject());
    Tick();
    EXPECT_TRUE(Popups().empty());
    m_Loader.ReleaseAll();
    Tick();
    auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(Label(popups[0], "giftview/lab_giftTitle"), "斧头");
    EXPECT_EQ(Label(popups[0], "giftview/lab_giftDetail"),
              std::string(SignInOfWeek::axeStr[0]) + "以及宝石和金币等。");
    EXPECT_EQ(Label(popups[0], "giftview/lab_giftGetPath"), "签到、任务、商店购买获得");
}

}  // namespace
