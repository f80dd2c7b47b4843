/*
 * Fills one goods tile from the config tables. UpdateGoodsData picks the row for ItemID by
 * GoodsType, then hands its values to small setters for the price text, badge, frame, name and
 * picture. The setters share m_count and the badge objects, so their order matters: the badge step
 * reads the count and may replace the price text written before it. Ownership is read from
 * UserData at fill time, so a purchase shows on the tile after its next fill. Pictures are set
 * later, from load callbacks.
 */
#include "shop/RowItem.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "shop/FragmentExchange.h"
#include "shop/ShopWidgets.h"

namespace {

// Both colours keep red, green and blue at 1 and differ in alpha: kClear hides the badge picture
// itself while the text and slider below it keep their own colours.
constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kClear{1.0f, 1.0f, 1.0f, 0.0f};

}  // namespace

// Coins and diamonds share one folder. SetGoodImage puts the result straight in front of the file
// name, so each folder needs its closing slash.
std::string RowItem::PictureFolder(ItemType type) {
    switch (type) {
        case ItemType::COIN:
        case ItemType::DIAMOND:
            return "Textures/ui/currency/";
        case ItemType::SKIN:
            return "Textures/ui/hero_skin/";
        case ItemType::WEAPON:
            return "Textures/ui/weapon/";
        case ItemType::FRAGMENT:
            return "Textures/ui/debris/";
        case ItemType::FLARE:
            return "Textures/ui/dazzle_light/";
        default:
            return {};
    }
}

std::string RowItem::YuanText(std::int32_t yuan) {
    // Widened before the multiplication: 30,000,000 yuan is 3,000,000,000 fen, more than a signed
    // 32-bit number can hold.
    return FenText(static_cast<std::int64_t>(yuan) * 100);
}

std::string RowItem::FenFigure(std::int64_t fen) {
    // The sign is kept apart because integer division loses it for small amounts: -50 has the
    // whole part 0, yet the result must read -0.50.
    const char* sign = fen < 0 ? "-" : "";
    const std::int64_t magnitude = fen < 0 ? -fen : fen;
    // Two padded digits keep 3005 as 30.05; without the padding it would read 30.5.
    return fmt::format("{}{}.{:02}", sign, magnitude / 100, magnitude % 100);
}

std::string RowItem::FenText(std::int64_t fen) {
    return "\xEF\xBF\xA5" + FenFigure(fen);
}

// setGoodsPrice and setExchangeType branch on this first, so the fixed list wins over ownership
// and over the kind of price.
bool RowItem::isUnSaleItemId() const {
    return std::find(unSaleItemId.begin(), unSaleItemId.end(), ItemID) != unSaleItemId.end();
}

bool RowItem::Owned() const {
    return UserData::GetInstance().IsItemExits(ItemID);
}

// GoodsType must be set before the call: it picks the table here, and the setters read it again
// for the picture folder, the font size and the owned check.
void RowItem::UpdateGoodsData() {
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    switch (GoodsType) {
        case ItemType::COIN: {
            const CoinData* row = tables.GetCoinDataByID(ItemID);
            if (row == nullptr)
                return;
            // Type 2 lies below 3, so the diamond badge is loaded and the price written next stays
            // on the text.
            setExchangeType(2);
            setGoodsPrice(row->Diamond());
            SetGoodsName(row->Descript());
            SetGoodImage(row->Texture());
            return;
        }
        case ItemType::DIAMOND: {
            const PayData* row = tables.GetPayDataByID(ItemID);
            if (row == nullptr)
                return;
            setGoodsPrice(row->Money());  // fen, shown exactly
            SetGoodsName(row->Descript());
            SetGoodImage(row->Texture());
            return;
        }
        case ItemType::SKIN:
        case ItemType::WEAPON:
        case ItemType::FLARE: {
            const ShopData* row = tables.GetShopDataByItemID(ItemID);
            if (row == nullptr)
                return;
            setGoodsPrice(row->Money());
            // Stored before setExchangeType, which uses it as the slider's maximum and as the
            // number of pieces needed.
            m_count = row->Money();
            setQualityShow(row->Money_id());
            // Has to run after setGoodsPrice: for a price in pieces it replaces the plain number,
            // such as 20, by held and needed, such as 12/20.
            setExchangeType(row->Money_id());
            // Weapons have their own table. Skins and flares both come from the skin table, where
            // Skinname serves as the picture's file name.
            if (GoodsType == ItemType::WEAPON) {
                if (const WeaponData* weapon = tables.GetWeaponDataByType(ItemID)) {
                    SetGoodsName(weapon->Cn_des());
                    SetGoodImage(weapon->Texture());
                }
            } else if (const SkinData* skin = tables.GetSkinDataByID(ItemID)) {
                SetGoodsName(skin->Name());
                SetGoodImage(skin->Skinname());
            }
            return;
        }
        default:
            return;
    }
}

// The branches run from the strongest rule to the weakest: item on the fixed list, owned item,
// diamond pack, plain number. Coins and diamonds are left out of the owned check, so they go on
// showing a price.
void RowItem::setGoodsPrice(std::int32_t price) {
    const engine::Transform& root = GetTransform();
    const bool owned = Owned();
    if (isUnSaleItemId()) {
        shop::SetText(root, "count_bg/Text", owned ? "已拥有" : "活动获取");
        return;
    }
    if (GoodsType != ItemType::COIN && GoodsType != ItemType::DIAMOND && owned) {
        shop::SetText(root, "count_bg/Text", "已拥有");
        // An owned item needs no piece progress, and the badge may still be clear from a fill made
        // while the item was priced in pieces.
        shop::SetActive(root, "count_bg/Slider", false);
        if (auto* badge = shop::Find<engine::Image>(root, "count_bg"))
            badge->SetColor(kWhite);
        return;
    }
    if (GoodsType == ItemType::DIAMOND) {
        if (auto* text = shop::Find<engine::Text>(root, "count_bg/Text")) {
            text->SetText(FenText(price));
            text->SetFontSize(40);
            // The large price runs past the badge's 40 units: shown whole, not dropped.
            text->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
            text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
            text->SetColor({142.0f / 255.0f, 142.0f / 255.0f, 142.0f / 255.0f, 1.0f});
            text->GetTransform().SetLocalPosition({0.0f, -21.0f, 0.0f});
        }
        if (engine::GameObject* badge = shop::Child(root, "count_bg")) {
            if (auto* image = badge->GetComponent<engine::Image>())
                image->SetColor(kClear);
            // The badge rises 20 units, so the large price under it stays inside the tile.
            engine::Transform& t = badge->GetTransform();
            const engine::Vector3 p = t.LocalPosition();
            t.SetLocalPosition({p.x, p.y + 20.0f, p.z});
        }
        return;
    }
    shop::SetText(root, "count_bg/Text", std::to_string(price));
}

// The type says what pays for the goods: 1 loads the coin badge, 3 and above is the item id of the
// pieces, and other values load the diamond badge.
void RowItem::setExchangeType(std::int32_t type) {
    const engine::Transform& root = GetTransform();
    auto* badge = shop::Find<engine::Image>(root, "count_bg");
    const bool owned = Owned();
    if (isUnSaleItemId()) {
        shop::LoadPicture(badge, "Textures/ui/mall/havd_bg.png", false);
        return;
    }
    if (owned && GoodsType != ItemType::COIN && GoodsType != ItemType::DIAMOND) {
        shop::LoadPicture(badge, "Textures/ui/mall/havd_bg.png", false,
                          [](engine::Image& image, const auto&) { image.SetColor(kWhite); });
        return;
    }
    // With 12 pieces held and m_count 20, the slider stands at 12 of 20, the text reads 12/20 and
    // isEnough is false; from 20 held it is true. The badge picture is made clear, as the slider
    // takes its place.
    if (type >= 3) {
        m_currentlyNum = UserData::GetInstance().GetItemCountByID(type);
        shop::SetActive(root, "count_bg/Slider", true);
        if (badge != nullptr)
            badge->SetColor(kClear);
        if (auto* slider = shop::Find<engine::Slider>(root, "count_bg/Slider")) {
            slider->SetMaxValue(static_cast<float>(m_count));
            slider->SetValue(static_cast<float>(m_currentlyNum));
        }
        shop::SetText(root, "count_bg/Text", std::to_string(m_currentlyNum) + "/" + std::to_string(m_count));
        isEnough = m_currentlyNum >= m_count;
        return;
    }
    shop::LoadPicture(badge, type == 1 ? "Textures/ui/end/coin.png" : "Textures/ui/mall/diamond_m.png", true);
}

// The argument is ignored: quality is looked up by ItemID, and below 2 the frame is not touched.
void RowItem::setQualityShow(std::int32_t) {
    if (GameConfigManager::GetInstance().GetQualityByID(ItemID) < 2)
        return;
    engine::GameObject* frame = shop::Child(GetTransform(), "img_quality");
    if (frame == nullptr)
        return;
    engine::Ref<engine::GameObject> target(frame);
    auto* image = frame->GetComponent<engine::Image>();
    const std::string path = FragmentExchange::GetInstance().onImgQuarityPath(ItemID);
    // Without an Image there is no picture to wait for, so the object is shown at once.
    if (image == nullptr) {
        frame->SetActive(true);
        return;
    }
    // The frame is switched on from the load callback, so this fill does not show it before its
    // picture is there. The weak handle covers a tile destroyed meanwhile.
    shop::LoadPicture(image, path, false, [target](engine::Image&, const auto&) {
        if (target)
            target->SetActive(true);
    });
}

void RowItem::SetGoodsName(const std::string& strName) {
    if (auto* text = shop::Find<engine::Text>(GetTransform(), "Text")) {
        text->SetText(strName);
        if (GoodsType == ItemType::DIAMOND)
            text->SetFontSize(24);
    }
}

void RowItem::SetGoodImage(const std::string& strPath) {
    // An empty name would ask the loader for a file called just .png.
    if (strPath.empty())
        return;
    auto* image = shop::Find<engine::Image>(GetTransform(), "Skeleton_Image");
    if (image == nullptr)
        return;
    engine::Ref<engine::Image> target(image);
    LoadManager::LoadResourceAutoRelease<engine::Sprite>(
        PictureFolder(GoodsType) + strPath + ".png", [target](std::shared_ptr<engine::Sprite> sprite) {
            engine::Image* img = target.Get();
            if (img == nullptr || !sprite)
                return;  // a missing picture keeps the previous one
            img->SetColor(kWhite);
            // Set before the native size is applied, because that size is taken from the sprite in
            // place.
            img->SetOverrideSprite(sprite);
            img->SetNativeSize();
        });
}
