// The reusable dialogs over our own templates (assets/Prefabs/UI) and a loader whose completions the
// test releases: toast size and rise, the one- and two-button boxes, requests made while a template
// loads, and the busy indicator's count and safety close.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "ScreenTestSupport.h"
#include "ui/Dialogs.h"
#include "ui/UIManager.h"

namespace {

// Runs the dialogs through UIManager against a fake loader, which either answers at once
// (Synchronous) or holds each load until ReleaseAll, so a test can act while a template is still
// on its way. Templates come from the real asset files, and the helpers find a dialog by its type
// and read its texts or press its buttons. UIManager is a single shared object, so SetUp empties
// its dialogs and its busy count before each test. Time passes only through Tick.
class DialogsTest : public ScreenTest {
protected:
    UIManager& ui = UIManager::GetInstance();

    void SetUp() override {
        ScreenTest::SetUp();
        RegisterDialogComponents();
        ui.ClearAllCommonUI();
        ui.ClearAllUnderUseUI();
        while (ui.BusyCount() > 0)
            ui.ShowBusyingUI(false);
        for (UIType type : {UIType::tips, UIType::tipsone, UIType::tipstwo, UIType::toast, UIType::busying})
            UseTemplate(ui.TemplatePath(type));
    }

    // The loader makes path from our template file of that path.
    void UseTemplate(const std::string& path) {
        std::ifstream file(std::string(CLIENT_ASSETS_DIR) + "/" + path);
        ASSERT_TRUE(file) << path;
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        std::optional<engine::TemplateNode> node = engine::ParseTemplateText(text.str(), &error);
        ASSERT_TRUE(node) << path << ": " << error;
        m_Loader.Templates[path] = *node;
    }
    engine::GameObject* Dialog(UIType type) { return ui.VerifyCommonUI(type); }
    std::string TextOf(UIType type, const char* path) {
        engine::Transform* found = Dialog(type)->GetTransform().Find(path);
        return found ? found->GetGameObject().GetComponent<engine::Text>()->GetText() : "<none>";
    }
    // Invokes the click handler directly, without a pointer event, so hit testing and layout play
    // no part.
    void Press(UIType type, const char* path) {
        engine::Transform* found = Dialog(type)->GetTransform().Find(path);
        ASSERT_NE(found, nullptr) << path;
        found->GetGameObject().GetComponent<engine::Button>()->onClick.Invoke();
    }
    // False for a dialog that was never made as well as for a hidden one; a test that cares about
    // the difference asks Dialog too.
    bool Visible(UIType type) {
        engine::GameObject* dialog = Dialog(type);
        return dialog && dialog->ActiveSelf();
    }
    // Small steps, as frames would give, so 0.5 s is five ticks. The margin of 1e-4 keeps the
    // rounding of the summed floats from adding one tick more.
    void Seconds(float seconds, float step = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += step)
            Tick(1, step);
    }
};

TEST_F(DialogsTest, TheToastIsSizedByItsTextInUtf16Units) {
    struct Case {
        std::string text;
        engine::Vector2 size;
    };
    m_Loader.Synchronous = true;
    // The width is 45 + 24 per UTF-16 unit: 3 units give 117, 10 give 285 and none give 45. The
    // four Chinese characters are 4 units and give 141; counted as their 12 UTF-8 bytes they would
    // give 333.
    for (const Case& c : {Case{"abc", {117, 45}}, Case{"0123456789", {285, 45}}, Case{"钻石不足", {141, 45}},
                          Case{"", {45, 45}}}) {
        SCOPED_TRACE(c.text);
        ui.ShowToastUI(c.text);
        ASSERT_TRUE(Visible(UIType::toast));
        EXPECT_EQ(engine::GetRectTransform(*Dialog(UIType::toast))->SizeDelta(), c.size);
        EXPECT_EQ(TextOf(UIType::toast, "Text"), c.text);
        EXPECT_EQ(Dialog(UIType::toast)->Parent()->Name(), "topside");
    }
    EXPECT_EQ(m_Loader.Requested.size(), 1u) << "loaded once, then only shown";
}

TEST_F(DialogsTest, TheToastRisesAndHidesAndAReShowDoesNotRestartTheRise) {
    m_Loader.Synchronous = true;
    ui.ShowToastUI("first");
    engine::RectTransform* rect = engine::GetRectTransform(*Dialog(UIType::toast));
    // A tick of no time lets the toast take its start place without moving it on.
    Tick(1, 0.0f);
    EXPECT_EQ(rect->AnchoredPosition().y, -100.0f);
    Seconds(0.5f);
    const float risen = rect->AnchoredPosition().y;
    EXPECT_GT(risen, -100.0f);
    EXPECT_LT(risen, 160.0f);
    ui.ShowToastUI("second");
    EXPECT_EQ(TextOf(UIType::toast, "Text"), "second");
    EXPECT_GE(rect->AnchoredPosition().y, risen) << "the rise goes on";
    // 0.5 + 0.9 = 1.4 s since the first showing, just before the end; the next 0.2 s pass it. Had
    // the second text restarted the clock, the toast would be only 1.1 s old then and still
    // visible.
    Seconds(0.9f);
    EXPECT_TRUE(Visible(UIType::toast));
    Seconds(0.2f);
    EXPECT_FALSE(Visible(UIType::toast)) << "hidden 1.5 s after the first showing";
    EXPECT_EQ(rect->AnchoredPosition(), (engine::Vector2{0, 160}));
    ui.ShowToastUI("again");
    Tick(1, 0.0f);
    EXPECT_EQ(rect->AnchoredPosition().y, -100.0f) << "a new showing starts low again";
}

TEST_F(DialogsTest, ASecondTipsTextReplacesTheFirstWithoutRestartingTheRise) {
    m_Loader.Synchronous = true;
    ui.ShowTipsUI("关注成功");
    EXPECT_EQ(Dialog(UIType::tips)->Parent()->Name(), "topside");
    EXPECT_EQ(TextOf(UIType::tips, "Text"), "关注成功");
    Seconds(0.5f);
    ui.ShowTipsUI("点赞+1");
    EXPECT_EQ(TextOf(UIType::tips, "Text"), "点赞+1");
    Seconds(0.9f);
    EXPECT_TRUE(Visible(UIType::tips));
    Seconds(0.2f);
    EXPECT_FALSE(Visible(UIType::tips)) << "1.5 s after the first";
    // Hidden by "HideUI" too, and kept for the next showing.
    ui.ShowTipsUI("again");
    // Hiding keeps the object, which is why the three showings of this test need a single load.
    ui.HideUI(UIType::tips);
    EXPECT_FALSE(Visible(UIType::tips));
    EXPECT_EQ(m_Loader.Requested.size(), 1u);
}

TEST_F(DialogsTest, TheOneButtonBoxHidesFirstThenRunsItsAction) {
    m_Loader.Synchronous = true;
    std::vector<std::string> ran;
    // The action notes whether the box is still visible and then opens the same box again. Were
    // the box hidden after its action, the new message would vanish with it.
    ui.ShowTipsOneUI("网络异常，请重新登录！", std::string("重新登录"), [&] {
        ran.push_back(Visible(UIType::tipsone) ? "visible" : "hidden");
        ui.ShowTipsOneUI("钻石不足");  // the same kind of box again, from the action
    });
    EXPECT_EQ(Dialog(UIType::tipsone)->Parent()->Name(), "warn");
    EXPECT_EQ(TextOf(UIType::tipsone, "Bg/Text"), "网络异常，请重新登录！");
    EXPECT_EQ(TextOf(UIType::tipsone, "Bg/BtnOk/Text"), "重新登录");
    Press(UIType::tipsone, "Bg/BtnOk");
    EXPECT_EQ(ran, std::vector<std::string>{"hidden"});
    // The box the action opened: shown, its button text kept, no action.
    EXPECT_TRUE(Visible(UIType::tipsone));
    EXPECT_EQ(TextOf(UIType::tipsone, "Bg/Text"), "钻石不足");
    // The second request gave no button text, and the reused box still has the one from before.
    EXPECT_EQ(TextOf(UIType::tipsone, "Bg/BtnOk/Text"), "重新登录");
    // The action of the first request must be gone too, or this press would run it again and open
    // a third box.
    Press(UIType::tipsone, "Bg/BtnOk");
    EXPECT_FALSE(Visible(UIType::tipsone));
    EXPECT_EQ(ran.size(), 1u) << "the new box's button only closes it";
    EXPECT_EQ(m_Loader.Requested.size(), 1u);
}

TEST_F(DialogsTest, TheTwoButtonBoxClosesOnEitherButtonAndRunsOnlyTheGivenAction) {
    m_Loader.Synchronous = true;
    int confirmed = 0;
    bool hiddenFirst = false;
    const auto show = [&] {
        // The left button has no action and still closes the box; the right one records whether
        // the box was hidden before its action ran.
        ui.ShowTipsTwoUi("确定退出？", "取消", nullptr, "确定", [&] {
            hiddenFirst = !Visible(UIType::tipstwo);
            ++confirmed;
        });
    };
    show();
    EXPECT_EQ(TextOf(UIType::tipstwo, "Bg/Text"), "确定退出？");
    EXPECT_EQ(TextOf(UIType::tipstwo, "Bg/BtnLeft/Text"), "取消");
    EXPECT_EQ(TextOf(UIType::tipstwo, "Bg/BtnRight/Text"), "确定");
    Press(UIType::tipstwo, "Bg/BtnLeft");
    EXPECT_FALSE(Visible(UIType::tipstwo));
    EXPECT_EQ(confirmed, 0);
    // Shown again to try the other button, since the first press closed the box.
    show();
    EXPECT_TRUE(Visible(UIType::tipstwo));
    Press(UIType::tipstwo, "Bg/BtnRight");
    EXPECT_FALSE(Visible(UIType::tipstwo));
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(hiddenFirst);
}

TEST_F(DialogsTest, RequestsMadeWhileADialogLoadsAreAppliedInOrderToTheOneDialog) {
    int first = 0;
    ui.ShowTipsOneUI("first", std::string("OK"), [&] { ++first; });
    ui.ShowTipsOneUI("second");
    ui.ShowToastUI("abc");
    ui.ShowToastUI("0123456789");
    // Four requests but two kinds of dialog: a request for a dialog that is already loading waits
    // for that load and starts none of its own.
    EXPECT_EQ(m_Loader.PendingCount(), 2u) << "one load per dialog";
    m_Loader.ReleaseAll();
    EXPECT_EQ(TextOf(UIType::tipsone, "Bg/Text"), "second");
    EXPECT_EQ(TextOf(UIType::tipsone, "Bg/BtnOk/Text"), "OK");
    Press(UIType::tipsone, "Bg/BtnOk");
    // The waiting requests are applied one after the other, so the second takes the action away
    // but leaves the button text "OK" it did not name.
    EXPECT_EQ(first, 0) << "the later request cleared the action";
    EXPECT_EQ(TextOf(UIType::toast, "Text"), "0123456789");
    EXPECT_EQ(engine::GetRectTransform(*Dialog(UIType::toast))->SizeDelta(), (engine::Vector2{285, 45}));

    // A template that does not arrive drops its waiting requests; the next request loads again.
    ui.ClearAllCommonUI();
    // Makes the load finish without a template, so both waiting requests end with no dialog.
    m_Loader.Missing.insert(ui.TemplatePath(UIType::tipstwo));
    ui.ShowTipsTwoUi("a", "l", nullptr, "r", nullptr);
    ui.ShowTipsTwoUi("b", "l", nullptr, "r", nullptr);
    m_Loader.ReleaseAll();
    EXPECT_EQ(Dialog(UIType::tipstwo), nullptr);
    m_Loader.Missing.clear();
    ui.ShowTipsTwoUi("c", "l", nullptr, "r", nullptr);
    m_Loader.ReleaseAll();
    // Neither "a" nor "b" comes back: the failed load took them along, and the new one carries its
    // own request alone.
    EXPECT_EQ(TextOf(UIType::tipstwo, "Bg/Text"), "c");
}

TEST_F(DialogsTest, TheBusyCountAcrossTheLoadBoundary) {
    enum Op { Show, HideOne, Release };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        int count;
        bool visible;
        std::size_t loads;
    };
    // While the template loads, shows and hides just move the count, and on arrival the indicator
    // is visible if the count is above 0: show, show, hide leaves 1, so it arrives visible. Once
    // it exists and is hidden, a show turns it on and leaves the count at 0, so the count alone
    // does not tell whether it is visible.
    const std::vector<Case> cases = {
        {"two shows before arrival and one hide: arrives visible",
         {Show, Show, HideOne, Release},
         1,
         true,
         1},
        {"... and the second hide hides it", {Show, Show, HideOne, Release, HideOne}, 0, false, 1},
        {"a hide while it loads: arrives hidden", {Show, HideOne, Release}, 0, false, 1},
        {"once it exists: show, show, hide leaves it hidden",
         {Show, Release, HideOne, Show, Show, HideOne},
         0,
         false,
         1},
        {"once it exists a show makes it visible with the count at 0",
         {Show, Release, HideOne, Show},
         0,
         true,
         1},
        {"hides never take the count below 0", {HideOne, HideOne, Show, Release}, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the indicator of the row before, so every row meets the load boundary afresh and
        // counts exactly one load.
        ui.ClearAllCommonUI();
        while (ui.BusyCount() > 0)
            ui.ShowBusyingUI(false);
        m_Loader.Requested.clear();
        for (Op op : c.ops) {
            if (op == Show)
                ui.ShowBusyingUI(true, "getuser");
            else if (op == HideOne)
                ui.ShowBusyingUI(false);
            else
                m_Loader.ReleaseAll();
            EXPECT_GE(ui.BusyCount(), 0);
        }
        EXPECT_EQ(ui.BusyCount(), c.count);
        EXPECT_EQ(Visible(UIType::busying), c.visible);
        EXPECT_EQ(m_Loader.Requested.size(), c.loads);
        EXPECT_FALSE(ui.BusyLoading());
        // The object exists in every row, so a false in the visible column means hidden and not
        // missing.
        ASSERT_NE(Dialog(UIType::busying), nullptr);
        EXPECT_EQ(Dialog(UIType::busying)->Parent()->Name(), "topside");
        EXPECT_EQ(engine::GetRectTransform(*Dialog(UIType::busying))->Size(), (engine::Vector2{1280, 720}));
    }
}

TEST_F(DialogsTest, AMissingBusyTemplateDoesNotLeaveTheIndicatorLoadingForever) {
    m_Loader.Missing.insert(ui.TemplatePath(UIType::busying));
    ui.ShowBusyingUI(true);
    m_Loader.ReleaseAll();
    // A loading mark left set after the failure would make later shows wait for a load that is no
    // longer running.
    EXPECT_FALSE(ui.BusyLoading());
    m_Loader.Missing.clear();
    ui.ShowBusyingUI(true);
    EXPECT_EQ(m_Loader.PendingCount(), 1u) << "the next show loads again";
    m_Loader.ReleaseAll();
    EXPECT_TRUE(Visible(UIType::busying));
}

TEST_F(DialogsTest, TheSafetyCloseRestartsOnEveryActivationAndLeavesNoDeadEntry) {
    m_Loader.Synchronous = true;
    ui.ShowBusyingUI(true);
    // The reference turns false once the object is destroyed, which tells a closed indicator from
    // a hidden one.
    engine::Ref<engine::GameObject> first(Dialog(UIType::busying));
    ASSERT_TRUE(first);
    Seconds(6.0f);
    ui.ShowBusyingUI(false);
    ui.ShowBusyingUI(true);  // shown again: its wait starts over
    // 12 s after the first showing but 6 s after the second: a wait that was not restarted would
    // have closed it by now.
    Seconds(6.0f);
    EXPECT_TRUE(first) << "6 s after the second activation";
    EXPECT_TRUE(Visible(UIType::busying));
    // Now 10.5 s after the second activation, past the limit of 10 s.
    Seconds(4.5f);
    EXPECT_FALSE(first) << "10 s after the second activation it closed itself";
    // The manager must forget the destroyed object as well; a stale entry would be handed to the
    // next show.
    EXPECT_EQ(ui.VerifyCommonUI(UIType::busying), nullptr);
    EXPECT_EQ(ui.BusyCount(), 0);
    // A hide that arrives after the self-close finds nothing to hide and must not push the count
    // below 0.
    ui.ShowBusyingUI(false);
    EXPECT_EQ(ui.BusyCount(), 0);

    // Counted requests: the self-close answers one of them.
    ui.ShowBusyingUI(true);  // a fresh indicator
    engine::Ref<engine::GameObject> second(Dialog(UIType::busying));
    ASSERT_TRUE(second);
    // A new object with a new id and a second load: the closed indicator was destroyed, not kept
    // for reuse as the toast is.
    EXPECT_NE(second.Id(), first.Id());
    EXPECT_EQ(m_Loader.Requested.size(), 2u);
    Seconds(10.5f);
    EXPECT_FALSE(second);
    // This show was counted while it loaded and no hide was sent, so it is the self-close that
    // brings the count back to 0.
    EXPECT_EQ(ui.BusyCount(), 0);
}

}  // namespace
