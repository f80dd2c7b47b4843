// The skin-obtained presentation: entries one popup after another from the start index, the names
// of skins and of the weapon 723, the completion run once at the end, and a completion that is
// never lost when the popup cannot be shown.
#include <fstream>
#include <sstream>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventData.h"

#include "data/GameConfigManager.h"
#include "data/SkinData.h"
#include "data/WeaponData.h"
#include "shop/ObtainSkinController.h"
#include "shop/ShopServices.h"
#include "shop/ShopTestSupport.h"
#include "ui/ScreenTestSupport.h"
#include "ui/UIEventTrigger.h"

namespace {

// Drives ObtainSkinController::ShowObtainedPropsUI on a test canvas and reads the result back from
// the scene tree. SetUp parses the popup's template from the assets folder into a synchronous
// loader and hangs a caller node on the canvas. Each test passes an item list, a start index, the
// caller and a lambda that raises done, then runs Tick and finds the popup by its clone name.
// Confirm clicks the popup's button, after which either the next entry's popup or the completion
// follows.
class ObtainSkinTest : public ScreenTest {
protected:
    void SetUp() override {
        shoptest::LoadSampleTables();
        ScreenTest::SetUp();
        InstallShopServices();
        // The tests look for the popup after a single Tick, so the template has to load at once.
        m_Loader.Synchronous = true;
        std::ifstream file(std::string(CLIENT_ASSETS_DIR) + "/" + ObtainSkinController::kTemplate);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        auto node = engine::ParseTemplateText(text.str(), &error);
        // A fatal failure here makes googletest skip the test body, so no test runs without its
        // template and caller.
        ASSERT_TRUE(node) << error;
        m_Loader.Templates[ObtainSkinController::kTemplate] = *node;
        caller = engine::GameObject::Create("Caller");
        // The popup appears beside its caller, and Popup() searches directly under the canvas, so
        // the caller has to be a child of the canvas itself.
        caller->GetTransform().SetParent(&m_Canvas->GetTransform(), false);
    }
    static ObtainSkinController::ItemList Items(std::initializer_list<std::int64_t> ids) {
        ObtainSkinController::ItemList list;
        for (std::int64_t id : ids) {
            auto item = std::make_shared<SprotoType::Item>();
            item->SetId(id);
            item->SetNum(1);
            list.push_back(item);
        }
        return list;
    }
    // Null when no popup is open. Name() and Confirm() use the result unchecked, so assert on it
    // before calling them.
    engine::GameObject* Popup() const {
        engine::Transform* t = m_Canvas->GetTransform().Find("ObtainedPropsUI(Clone)");
        return t ? &t->GetGameObject() : nullptr;
    }
    std::string Name() const {
        engine::Transform* t = Popup()->GetTransform().Find("obtained/name_bg/lab_name");
        return t->GetGameObject().GetComponent<engine::Text>()->GetText();
    }
    void Confirm() {
        engine::PointerEventData data;
        Popup()
            ->GetTransform()
            .Find("obtained/bt_confirm")
            ->GetGameObject()
            .GetComponent<UIEventTrigger>()
            ->OnPointerClick(data);
        Tick();
    }

    engine::GameObject* caller = nullptr;
    // A counter rather than a flag, so that a completion run twice shows as 2.
    int done = 0;
};

TEST_F(ObtainSkinTest, EntriesFromTheStartIndexOneAfterAnotherThenTheCompletionOnce) {
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    ASSERT_NE(tables.GetSkinDataByID(630), nullptr);
    ASSERT_NE(tables.GetWeaponDataByType(723), nullptr);
    // Index 1 skips item 1, so the popups are 630 and then 723.
    ObtainSkinController::ShowObtainedPropsUI(1, Items({1, 630, 723}), caller, [this] { ++done; });
    Tick();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Name(), tables.GetSkinDataByID(630)->Name());
    EXPECT_FALSE(Popup()->GetTransform().Find("obtained/bt_share")->GetGameObject().ActiveSelf());
    Confirm();
    ASSERT_NE(Popup(), nullptr);
    // 723 takes its name from the weapon table, where 630 took its from the skin table.
    EXPECT_EQ(Name(), tables.GetWeaponDataByType(723)->Cn_des());
    EXPECT_NE(
        Popup()->GetTransform().Find("obtained/Image_Goods")->GetGameObject().GetComponent<engine::Image>(),
        nullptr);
    // The last popup is still open, so the completion has to wait for its confirm.
    EXPECT_EQ(done, 0);
    Confirm();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(done, 1);
}

TEST_F(ObtainSkinTest, AnItemItCannotShowKeepsTheTemplateName) {
    ObtainSkinController::ShowObtainedPropsUI(0, Items({1}), caller, [this] { ++done; });
    Tick();
    ASSERT_NE(Popup(), nullptr);
    // An untouched instance of the template supplies the expected text, so the test holds when the
    // template's wording changes.
    engine::GameObject* plain =
        engine::InstantiateTree(m_Loader.Templates[ObtainSkinController::kTemplate], "plain");
    const std::string templateName = plain->GetTransform()
                                         .Find("obtained/name_bg/lab_name")
                                         ->GetGameObject()
                                         .GetComponent<engine::Text>()
                                         ->GetText();
    engine::Object::Destroy(plain);
    EXPECT_EQ(Name(), templateName);
    EXPECT_EQ(
        Popup()->GetTransform().Find("obtained/Image_Goods")->GetGameObject().GetComponent<engine::Image>(),
        nullptr);
    Confirm();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(done, 1);
}

TEST_F(ObtainSkinTest, NothingToPresentRunsNothing) {
    ObtainSkinController::ShowObtainedPropsUI(0, {}, caller, [this] { ++done; });
    // Index 2 is one past the end of a two-entry list, whose valid indices are 0 and 1.
    ObtainSkinController::ShowObtainedPropsUI(2, Items({630, 631}), caller, [this] { ++done; });
    Tick();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(done, 0);
}

TEST_F(ObtainSkinTest, APopupThatCannotBeShownStillRunsTheCompletion) {
    // Marks the template as missing although SetUp loaded it. Two entries are passed, yet the
    // completion runs once, not once per entry.
    m_Loader.Missing.insert(ObtainSkinController::kTemplate);
    ObtainSkinController::ShowObtainedPropsUI(0, Items({630, 723}), caller, [this] { ++done; });
    Tick();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(done, 1);
}

}  // namespace
