// RowItem: the goods tile of the shop's lists, the bag and the top-up window's two tabs. A list sets
// ItemID and GoodsType and calls UpdateGoodsData; from these the tile fills its name ("Text"), its
// picture (Skeleton_Image), its price badge ("count_bg" with "count_bg/Text" and the fragment
// progress "count_bg/Slider") and its quality frame ("img_quality"):
//
//   COIN 1      coin row: price Diamond with the diamond badge, Descript, Texture
//   DIAMOND 2   pay row: "￥" + Money / 100 + ".00", Descript, Texture
//   SKIN 6, FLARE 10, WEAPON 7  shop row price (or "已拥有", "活动获取", held/needed pieces) with the
//               skin or weapon row's name and picture
//
// Any other kind, or a missing row, leaves the tile as it is. A refill changes only what its rules
// set. The tile takes no touch itself: lists read ItemID and isEnough of the tile under the pointer.
//
// Main thread only; pictures arrive later through the loader (weak handles). Owned by its object.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

#include "data/ItemType.h"

class RowItem : public engine::Component {
public:
    std::int32_t ItemID = 0;
    ItemType GoodsType = ItemType::COIN;
    std::int32_t m_currentlyNum = 0;
    std::int32_t m_count = 0;
    bool isEnough = false;
    static constexpr std::array<std::int32_t, 7> unSaleItemId{629, 630, 631, 632, 633, 634, 723};

    void UpdateGoodsData();

    // The picture folder of a kind ("" for kinds without one).
    static std::string PictureFolder(ItemType type);
    // "￥" + price + ".00".
    static std::string YuanText(std::int32_t yuan);
    // The one display of a price in fen (1/100 yuan), exact to the fen: 650 gives "6.50", 3000
    // "30.00"; FenText adds the "￥" in front.
    static std::string FenFigure(std::int64_t fen);
    static std::string FenText(std::int64_t fen);

private:
    void setGoodsPrice(std::int32_t price);
    void setExchangeType(std::int32_t type);
    void setQualityShow(std::int32_t type);
    void SetGoodsName(const std::string& strName);
    void SetGoodImage(const std::string& strPath);
    bool isUnSaleItemId() const;
    bool Owned() const;
};
