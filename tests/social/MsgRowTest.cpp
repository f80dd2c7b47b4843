// The message row of the chat family on a small row template: the portrait and the sex badge at
// their pictures' native size, the name as typed, the stored values, and its hot-fix hook on
// creation.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "social/ChatUI.h"
#include "social/MsgRow.h"
#include "support/TempDir.h"
#include "ui/ScreenTestSupport.h"

namespace {

// Builds a message row from the small JSON tree below and checks what its setters store and what
// they show. The setters find the children by name, so Image, Image_Sex and Text must keep their
// names here. Pictures are put in the loader's asset map under the path the row will ask for,
// before the setter runs. Their sizes differ from the 10 x 10 of the tree, so a native-size check
// cannot pass by accident. The last test also switches the working directory, because the row's
// script is looked up by a relative path.
constexpr const char* kRow = R"({"name": "MsgRow", "layer": "UI",
    "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [300, 40]},
    "components": [{"type": "MsgRow"}],
    "children": [
        {"name": "Image", "layer": "UI", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "Image"}]},
        {"name": "Image_Sex", "layer": "UI", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "Image"}]},
        {"name": "Text", "layer": "UI", "rect": {"sizeDelta": [200, 30]}, "components": [{"type": "Text"}]}]})";

class MsgRowTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        RegisterChatScreens();
    }
    // Each call adds a new row under the test canvas. A tree that does not parse is recorded as a
    // failure with the parser's message and gives null, so callers assert before use.
    MsgRow* MakeRow() {
        std::string error;
        const auto node = engine::ParseTemplateText(kRow, &error);
        EXPECT_TRUE(node) << error;
        if (!node)
            return nullptr;
        engine::GameObject* row = engine::InstantiateTree(*node, "MsgRow", &m_Canvas->GetTransform());
        return row->GetComponent<MsgRow>();
    }
    // A picture of the given pixel size, held by the loader under path.
    std::shared_ptr<engine::Sprite> Picture(const std::string& path, int width, int height) {
        // Four bytes per pixel, all 255: a 48 x 40 picture needs 7680 bytes. The sides are widened
        // before multiplying so that the product is not computed in int.
        auto sprite = std::make_shared<engine::Sprite>(
            path, width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                                      255));
        m_Loader.Assets[path] = sprite;
        return sprite;
    }
    // Nothing is checked on the way, so the path must name a child in kRow that has an Image.
    static engine::Image& ImageAt(MsgRow& row, const char* path) {
        return *row.GetTransform().Find(path)->GetGameObject().GetComponent<engine::Image>();
    }
    static engine::Vector2 SizeOf(engine::Image& image) {
        return engine::GetRectTransform(image.GetGameObject())->SizeDelta();
    }
};

TEST_F(MsgRowTest, TheHeadIsLoggedAndShownAtItsPicturesNativeSize) {
    MsgRow* row = MakeRow();
    ASSERT_NE(row, nullptr);
    const auto portrait = Picture("Textures/ui/avatar/portrait_05.png", 48, 40);
    // The capture has to exist before SetHead, or the logged path would be missed.
    engine::LogCapture log;
    row->SetHead("Textures/ui/avatar/portrait_05.png");
    EXPECT_TRUE(log.Contains("1111111111=Textures/ui/avatar/portrait_05.png"));
    engine::Image& head = ImageAt(*row, "Image");
    EXPECT_EQ(head.OverrideSprite(), portrait);
    EXPECT_EQ(SizeOf(head), (engine::Vector2{48, 40}));

    // A picture that is not there changes nothing.
    row->SetHead("Textures/ui/avatar/none.png");
    // The missing picture must leave the earlier portrait in place rather than clear it.
    EXPECT_EQ(head.OverrideSprite(), portrait);
}

TEST_F(MsgRowTest, TheSexIsStoredAndItsBadgeShownAtNativeSize) {
    struct Case {
        bool male;
        const char* picture;
        int width;
    };
    for (const Case& c :
         {Case{true, "Textures/ui/end/boy.png", 22}, Case{false, "Textures/ui/end/girl.png", 26}}) {
        SCOPED_TRACE(c.picture);
        MsgRow* row = MakeRow();
        ASSERT_NE(row, nullptr);
        // Stores the opposite value first, so that the check on Sex proves SetSex wrote it in both
        // cases.
        row->SetSexValue(!c.male);
        const auto badge = Picture(c.picture, c.width, 24);
        row->SetSex(c.male);
        EXPECT_EQ(row->Sex(), c.male);
        EXPECT_EQ(m_Loader.AssetRequests.back(), c.picture);
        engine::Image& image = ImageAt(*row, "Image_Sex");
        EXPECT_EQ(image.OverrideSprite(), badge);
        // The badges are 22 and 26 wide, so showing the wrong one would fail on size as well.
        EXPECT_EQ(SizeOf(image), (engine::Vector2{static_cast<float>(c.width), 24}));
    }
}

TEST_F(MsgRowTest, TheNameIsStoredAndShownAsTypedAndTheOtherFieldsKeepTheirValues) {
    MsgRow* row = MakeRow();
    ASSERT_NE(row, nullptr);
    const std::string name = "<color=#FF0000FF>GM</color>";
    row->SetName(name);
    EXPECT_EQ(row->Name(), name);
    auto* text = row->GetTransform().Find("Text")->GetGameObject().GetComponent<engine::Text>();
    EXPECT_EQ(text->GetText(), name);
    EXPECT_FALSE(text->SupportRichText()) << "a player's name is not markup";

    row->SetIndex(3);
    // Larger than 32 bits can hold, so an id narrowed on its way in or out would not compare
    // equal.
    row->SetID(7'100'000'123);
    // SetName stores and displays, while SetNameValue only stores. The Text child therefore still
    // holds the earlier name.
    row->SetNameValue("quiet");
    EXPECT_EQ(row->Index(), 3);
    EXPECT_EQ(row->ID(), 7'100'000'123);
    EXPECT_EQ(row->Name(), "quiet");
    EXPECT_EQ(text->GetText(), name) << "storing the value alone shows nothing";
}

TEST_F(MsgRowTest, ItsHotFixScriptRunsWhenTheRowIsCreated) {
    testsupport::TempDir work("msg-row-");
    // Kept so that the directory can be put back. The current path belongs to the process, not to
    // this test.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(work.Path());
    std::filesystem::create_directories("Lua");
    // The script stands on disk under the relative path and also in the loader. The final check
    // shows the loader being asked for it exactly once.
    std::ofstream("Lua/MsgRow.lua.txt") << "patched = true";
    m_Loader.Assets["Lua/MsgRow.lua.txt"] = std::make_shared<engine::TextAsset>(
        "Lua/MsgRow.lua.txt", std::vector<std::uint8_t>{'p', 'a', 't', 'c', 'h', 'e', 'd', '=', '1'});
    MsgRow* row = MakeRow();
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // later tests in the temporary directory.
    std::filesystem::current_path(cwd);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ScriptPath(), "Lua/MsgRow.lua.txt");
    EXPECT_TRUE(row->HasLuaState());
    EXPECT_EQ(m_Loader.AssetRequests, std::vector<std::string>{"Lua/MsgRow.lua.txt"});
}

}  // namespace
