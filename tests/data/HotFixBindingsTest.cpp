// What hot-fix scripts and the icon paths read of the game data: item kinds, rows, the player.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/FileUtilsLookups.h"
#include "data/GameConfigManager.h"
#include "data/HotFixBindings.h"
#include "foundation/FileUtils.h"
#include "foundation/HotFixBehaviour.h"

namespace {

TEST(HotFixBindings, ScriptsReadItemKindsRowsAndThePlayer) {
    // One item row in the one table holder: id 613, a skin of quality 4.
    auto grid = std::make_shared<TableGrid>(1, 7);
    const std::int32_t row[] = {613, 6, 0, 0, 4, 1, 100};
    for (std::int32_t c = 0; c < 7; ++c) {
        grid->SetInt(0, c, row[c]);
    }
    GameConfigManager::GetInstance().AddData("item", grid, 1);

    HotFixBehaviour::ClearBinders();
    InstallHotFixBindings();
    platform::LuaState lua;
    HotFixBehaviour::ApplyBinders(lua);
    std::string why;
    EXPECT_TRUE(lua.Run(R"(
        assert(ItemType.COIN == 1 and ItemType.SKIN == 6 and ItemType.GIFTS == 11)
        assert(GameConfigManager.getItemTypeByID(613) == ItemType.SKIN)
        assert(GameConfigManager.GetQualityByID(613) == 4)
        assert(GameConfigManager.getItemTypeByID(1) == 0)
        assert(GameConfigManager.IsTableExits('skin') and not GameConfigManager.IsTableExits('Skin'))
        assert(UserData.GetItemCountByID(613) == 0 and UserData.Coin() == 0)
        local ok, err = pcall(GameConfigManager.getItemTypeByID, 'x')
        assert(not ok and string.find(err, 'must be an integer'))
    )",
                        "chunk", &why))
        << why;
    HotFixBehaviour::ClearBinders();
}

}  // namespace

namespace {

// FileUtils builds the fragment, skin and weapon icons from these rows once the lookups are in.
TEST(FileUtilsLookups, IconsComeFromTheTableRows) {
    GameConfigManager& config = GameConfigManager::GetInstance();
    config.SetTextLoader([](const std::string& path, GameConfigManager::TextAnswer answer) {
        answer(path == "Json/debris.json" ? std::optional<std::string>(R"([[901, "piece_1"]])")
                                          : std::nullopt);
    });
    auto grid = std::make_shared<TableGrid>(1, 2);
    grid->SetInt(0, 0, 901);
    grid->SetInt(0, 1, 9001);
    config.AddData("debris", grid, 1);
    config.SetTextLoader(nullptr);

    InstallFileUtilsLookups();
    EXPECT_EQ(FileUtils::GetItemTexturePath(9, 901), "Textures/ui/debris/piece_1.png");
    EXPECT_EQ(FileUtils::GetItemTexturePath(9, 902), std::nullopt);
    EXPECT_EQ(FileUtils::GetItemTexturePath(6, 613), std::nullopt) << "no skin rows";
    FileUtils::SetRowNames({});
}

}  // namespace
