// What hot-fix scripts can read of the game data: item kinds, item rows, the player's counts.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/GameConfigManager.h"
#include "data/HotFixBindings.h"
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
