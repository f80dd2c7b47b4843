/*
 * Shows one shop item in a detail popup, sells it and presents the purchase. SetGoodsData fills
 * the card: setGoodsPrice stores the price, setExchangeType then sets the buy button from
 * ownership, currency and m_isEnough, and the item type picks the picture. OnBuy sends the
 * purchase, takes the price after the reply and calls ShowObtainedPropsUI, whose popup replaces
 * this one; confirming it refreshes the shop list. Prefabs arrive through callbacks that test
 * their handles first and destroy a loaded object whose owner has gone.
 */
#include "shop/GoodsUI.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/LoadManager.h"
#include "foundation/PlatformUtils.h"
#include "foundation/SoundManager.h"
#include "foundation/Utils.h"
#include "shop/FragmentExchange.h"
#include "shop/ShopListView.h"
#include "shop/ShopWidgets.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kButton = "GoodsBg/Button_Buy";
constexpr const char* kPrice = "GoodsBg/Button_Buy/Text_Price";
constexpr const char* kCoin = "GoodsBg/Button_Buy/Image_Coin";
constexpr const char* kExchange = "GoodsBg/Button_Buy/Text_Exchange";
constexpr const char* kSlider = "GoodsBg/Button_Buy/Slider";
// The picture holders of a weapon: under the card, and under the obtained popup's "obtained".
constexpr const char* kHolder = "GoodsBg/Image_Goods";
constexpr const char* kObtainedHolder = "obtained/Image_Goods";

// Places a large view at its anchored position and grows it.
void PlaceLarge(engine::GameObject& view, engine::Vector3 at, engine::Vector3 from, engine::Vector3 to) {
    // A view without a RectTransform has no anchored position, so the same vector becomes its
    // local position instead.
    if (auto* rect = engine::GetRectTransform(view))
        rect->SetAnchoredPosition3D(at);
    else
        view.GetTransform().SetLocalPosition(at);
    shop::Grow(&view.GetTransform(), from, to, 0.3f);
}

// Instantiates path under parent and places it as a large view.
void CreateLarge(const std::string& path, engine::Transform* parent, engine::Vector3 at, engine::Vector3 from,
                 engine::Vector3 to) {
    // The parent can be destroyed while the prefab loads. The handle lets the callback notice this
    // and destroy the new view, which would otherwise stay behind without an owner.
    engine::Ref<engine::Transform> under(parent);
    LoadManager::CreateInstanceAutoRelease(path, [under, at, from, to](engine::GameObject* view) {
        if (view == nullptr)
            return;
        if (!under) {
            engine::Object::Destroy(view);
            return;
        }
        // The parent is set before placing, because the position and scale that PlaceLarge applies
        // are relative to it.
        view->GetTransform().SetParent(under.Get(), false);
        PlaceLarge(*view, at, from, to);
    });
}

void SetInteractable(const engine::Transform& root, const char* path, bool on) {
    if (auto* button = shop::Find<engine::Button>(root, path))
        button->SetInteractable(on);
}

}  // namespace

std::string GoodsUI::SkinFigurePath(const std::string& skinId) {
    return "Prefabs/UI/Shop/spine/" + skinId + ".prefab";
}

void GoodsUI::Awake() {
    Init();
}

void GoodsUI::Start() {
    // Both handlers below find the component again through this handle, so a click that comes
    // after the popup has gone is ignored.
    engine::Ref<engine::GameObject> self(&GetGameObject());
    if (auto* buy = shop::Find<engine::Button>(GetTransform(), kButton))
        buy->onClick.AddListener([self] {
            if (auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr)
                ui->OnBuy(self.Get());
        });
    if (engine::GameObject* close = shop::Child(GetTransform(), "GoodsBg/Button_Close"))
        if (UIEventTrigger* trigger = UIEventTrigger::Get(close, true))
            trigger->onClick = [self](engine::GameObject* obj) {
                if (auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr)
                    ui->OnClose(obj);
            };
}

bool GoodsUI::isUnSaleItemId() const {
    return std::find(unSaleItemId.begin(), unSaleItemId.end(), ItemID) != unSaleItemId.end();
}

void GoodsUI::SetGoodsData(std::int32_t id, ItemType goodsType, bool isEnough) {
    m_goodsType = goodsType;
    m_isEnough = isEnough;
    // ItemID must be set before setGoodsPrice and setExchangeType run, since both test it through
    // isUnSaleItemId.
    ItemID = id;
    const GameConfigManager& tables = GameConfigManager::GetInstance();
    const engine::Transform& root = GetTransform();
    if (const ShopData* row = tables.GetShopDataByItemID(id)) {
        m_NotForSale = false;
        // The price comes first: the fragment branch of setExchangeType reads m_count, which
        // setGoodsPrice stores, for the slider's maximum and the held/price text.
        setGoodsPrice(row->Money());
        setExchangeType(row->Money_id());
    } else {
        // No shop row: shown, but not for sale.
        m_NotForSale = true;
        engine::Log::Warning(fmt::format("goods: item {} has no shop row; shown as not for sale", id));
        shop::SetText(root, kPrice, kNotForSale);
        shop::SetActive(root, kCoin, false);
        shop::SetActive(root, kExchange, false);
        shop::SetActive(root, kSlider, false);
        // OnBuy tests m_NotForSale too, so a call that reaches it despite the disabled button buys
        // nothing.
        SetInteractable(root, kButton, false);
    }
    // The type decides the table. Weapons are looked up by type in the weapon table; skins and
    // flares share the skin table, which is why both also get ability buttons. Without a matching
    // row the name and picture stay as they were, and other types set neither.
    switch (goodsType) {
        case ItemType::SKIN:
            if (const SkinData* skin = tables.GetSkinDataByID(id)) {
                SetGoodsName(skin->Name());
                SetCardFigure(std::to_string(skin->Id()));
            }
            onSetAttritube(id);
            break;
        case ItemType::WEAPON:
            if (const WeaponData* weapon = tables.GetWeaponDataByType(id)) {
                SetGoodsName(weapon->Cn_des());
                SetGoodsImage(weapon->Texture(), nullptr);
            }
            break;
        case ItemType::FLARE:
            if (const SkinData* skin = tables.GetSkinDataByID(id)) {
                SetGoodsName(skin->Name());
                SetGoodsFlare(std::to_string(skin->Id()), &GetTransform());
            }
            onSetAttritube(id);
            break;
        default:
            break;
    }
}

void GoodsUI::setGoodsPrice(std::int32_t price) {
    // Goods listed in unSaleItemId come from events, so the label says so in place of a figure.
    if (isUnSaleItemId()) {
        shop::SetText(GetTransform(), kPrice, "活动获取");
        return;
    }
    shop::SetText(GetTransform(), kPrice, std::to_string(price));
    m_count = price;
}

// Settles the buy button in a fixed order: quality badge, event-only goods, ownership, then
// currency. Below 3, type is a currency (1 coins, otherwise diamonds); from 3 up it is the id of
// the fragment item that pays. Ownership returns early, so an owned item reads "已拥有" whatever its
// currency. An event-only item that is not owned still passes through the currency branches and is
// shut again at the end.
void GoodsUI::setExchangeType(std::int32_t type) {
    const engine::Transform& root = GetTransform();
    FragmentExchange& fx = FragmentExchange::GetInstance();
    const auto item = static_cast<std::int32_t>(ItemID);
    engine::Ref<engine::GameObject> self(&GetGameObject());
    // Quality frames begin at 2; below that the badge stays as the prefab has it.
    if (GameConfigManager::GetInstance().GetQualityByID(item) >= 2) {
        const std::string frame = fx.onImgQuarityPath(item);
        shop::LoadPicture(shop::Find<engine::Image>(root, "GoodsBg/bt_quality/img_quality"), frame, false);
        if (engine::GameObject* badge = shop::Child(root, "GoodsBg/bt_quality")) {
            badge->SetActive(true);
            if (auto* button = badge->GetComponent<engine::Button>())
                button->onClick.AddListener([self, frame, item] {
                    if (auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr)
                        ui->OnCheckUI(frame, true, item);
                });
        }
    }
    auto* buttonImage = shop::Find<engine::Image>(root, kButton);
    // This can run from a picture's load callback, when the popup may be gone. It therefore takes
    // the transform from the handle and does not capture root, a reference that would then dangle.
    auto shutButton = [self] {
        if (!self)
            return;
        const engine::Transform& r = self->GetTransform();
        shop::SetActive(r, kCoin, false);
        SetInteractable(r, kButton, false);
        shop::SetActive(r, kExchange, false);
    };
    const bool unsale = isUnSaleItemId();
    if (unsale)
        shop::LoadPicture(buttonImage, img_shortage, false,
                          [shutButton](engine::Image&, const auto&) { shutButton(); });
    if (UserData::GetInstance().IsItemExits(ItemID)) {
        shop::LoadPicture(buttonImage, img_shortage, false);
        shop::SetText(root, kPrice, "已拥有");
        shutButton();
        return;
    }
    std::string icon;
    if (type < 3) {
        icon = type == 1 ? "Textures/ui/mall/gold.png" : "Textures/ui/mall/diamond.png";
    } else if (m_isEnough) {
        // m_isEnough is what the caller of SetGoodsData passed in; the pieces are not counted
        // again here.
        shop::SetActive(root, kSlider, false);
        if (buttonImage != nullptr)
            buttonImage->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        SetInteractable(root, kButton, true);
        shop::SetActive(root, kExchange, true);
        icon = "Textures/ui/mall/debris_t.png";
    } else {
        // With too few pieces the button's picture is made fully transparent and the slider shows
        // the progress. With 12 held and a price of 30, the slider stands at 12 of 30 and the
        // label reads "12/30".
        const std::int32_t held = UserData::GetInstance().GetItemCountByID(type);
        if (auto* slider = shop::Find<engine::Slider>(root, kSlider)) {
            slider->SetMaxValue(static_cast<float>(m_count));
            slider->SetValue(static_cast<float>(held));
        }
        shop::SetActive(root, kSlider, true);
        if (buttonImage != nullptr)
            buttonImage->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
        SetInteractable(root, kButton, false);
        shop::SetActive(root, kCoin, false);
        shop::SetActive(root, kExchange, false);
        shop::SetText(root, kPrice, std::to_string(held) + "/" + std::to_string(m_count));
        icon = "Textures/ui/mall/debris_t.png";
    }
    shop::LoadPicture(shop::Find<engine::Image>(root, kCoin), icon, false);
    if (unsale)
        shutButton();  // event-only goods end disabled whatever the steps above set
}

void GoodsUI::SetGoodsName(const std::string& name) {
    shop::SetText(GetTransform(), "GoodsBg/Text_Goods", name);
    m_goodsName = name;
}

// Without a parent the picture goes on this card. With one, kObtainedHolder is searched from it,
// and that path starts with "obtained", so the parent must be the root of the obtained popup and
// not its "obtained" child.
void GoodsUI::SetGoodsImage(const std::string& texture, engine::Transform* parent) {
    engine::GameObject* holder =
        parent == nullptr ? shop::Child(GetTransform(), kHolder) : shop::Child(*parent, kObtainedHolder);
    if (holder == nullptr)
        return;
    // The holder may carry no Image yet; the one added here is found and reused by a later call.
    auto* image = holder->GetComponent<engine::Image>();
    if (image == nullptr)
        image = holder->AddComponent<engine::Image>();
    shop::LoadPicture(image, "Textures/ui/weapon/" + texture + ".png", true);
    shop::Grow(&holder->GetTransform(), {1.0f, 1.0f, 1.0f}, {1.2f, 1.2f, 1.0f}, 0.3f);
}

// Sized for the obtained popup, where the figure grows to 1.5; SetCardFigure stops at 0.6 for the
// smaller card.
void GoodsUI::setGoodsSkeleton(const std::string& skinId, engine::Transform* parent) {
    CreateLarge(SkinFigurePath(skinId), parent, {0.0f, -100.0f, 90.0f}, {1.0f, 1.0f, 1.0f},
                {1.5f, 1.5f, 1.0f});
}

void GoodsUI::SetCardFigure(const std::string& skinId) {
    // A figure hung on the whole popup at the obtained card's place and size would stand over the
    // buy button and the ability row of the smaller detail card.
    engine::Transform* holder = GetTransform().Find(kHolder);
    // If the prefab has no kHolder, the figure hangs on the popup itself, still at the small
    // scale.
    CreateLarge(SkinFigurePath(skinId), holder != nullptr ? holder : &GetTransform(), {0.0f, 0.0f, 0.0f},
                {0.4f, 0.4f, 1.0f}, {0.6f, 0.6f, 1.0f});
}

void GoodsUI::SetGoodsFlare(const std::string& flareId, engine::Transform* parent) {
    // A flare is shown on a figure, so the skin given by the player's SkinId() is loaded as well,
    // with the effect 190 units above it (90 against -100). Neither load waits for the other, so
    // either may appear first.
    CreateLarge(SkinFigurePath(std::to_string(UserData::GetInstance().SkinId())), parent,
                {0.0f, -100.0f, 90.0f}, {1.0f, 1.0f, 1.0f}, {1.5f, 1.5f, 1.0f});
    CreateLarge("Prefabs/UI/Dazzle_light/" + flareId + ".prefab", parent, {0.0f, 90.0f, 90.0f},
                {0.7f, 0.7f, 1.0f}, {1.5f, 1.5f, 1.0f});
}

void GoodsUI::onSetAttritube(std::int32_t id) {
    if (const SkinData* skin = GameConfigManager::GetInstance().GetSkinDataByID(id))
        onLoadingAttribute(skin->AbilityList());
}

void GoodsUI::onLoadingAttribute(const std::vector<std::int32_t>& list) {
    // If the prefab has no such holder, the handle is empty and each button is destroyed as soon
    // as it loads.
    engine::Ref<engine::Transform> holder(GetTransform().Find("GoodsBg/attribute"));
    engine::Ref<engine::GameObject> self(&GetGameObject());
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::int32_t ability = list[k];
        // Abilities 1 to 6 map to icons 0 to 5, so ability 3 uses img_attributeArray[2]. Buttons
        // are named by their position in the list: {2, 9, 5} gives "bt0" and "bt2", with a warning
        // for the 9.
        if (ability < 1 || ability > 6) {
            engine::Log::Warning(
                fmt::format("goods: item {} ability {} has no icon; no button for it", ItemID, ability));
            continue;
        }
        const std::string icon = img_attributeArray[static_cast<std::size_t>(ability - 1)];
        LoadManager::CreateInstanceAutoRelease("Prefabs/UI/Shop/bt_attribute.prefab",
                                               [holder, self, icon, k](engine::GameObject* button) {
                                                   if (button == nullptr)
                                                       return;
                                                   auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr;
                                                   if (!holder || ui == nullptr) {
                                                       engine::Object::Destroy(button);
                                                       return;
                                                   }
                                                   button->GetTransform().SetParent(holder.Get(), false);
                                                   button->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
                                                   button->SetName("bt" + std::to_string(k));
                                                   ui->onBtAttributeListener(button, icon);
                                               });
    }
}

// The icon path doubles as a key: a click passes it to OnCheckUI, where AttributeStr finds the
// ability's title and text by it. The item id is 0 because only quality cards read it.
void GoodsUI::onBtAttributeListener(engine::GameObject* button, const std::string& iconPath) {
    if (button == nullptr)
        return;
    shop::LoadPicture(button->GetComponent<engine::Image>(), iconPath, false);
    engine::Ref<engine::GameObject> self(&GetGameObject());
    engine::Ref<engine::GameObject> me(button);
    if (auto* b = button->GetComponent<engine::Button>())
        b->onClick.AddListener([self, me, iconPath] {
            engine::Log::Info("\n ======= LoadingBtAttribute ======= " + (me ? me->Name() : std::string()));
            if (auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr)
                ui->OnCheckUI(iconPath, false, 0);
        });
}

// Builds the title and text of a quality card. An item of quality 4 has step 3, so it gets "传奇"
// and descriptions[2]; if its id is 630, which is at least 614, a second line promises 3 attribute
// bonuses. A step outside 1 to 4 gives two empty strings, which OnCheckUI then writes to the card.
std::pair<std::string, std::string> GoodsUI::QualityCard(std::int32_t step, std::int32_t itemId,
                                                         const std::array<std::string, 4>& descriptions) {
    static const std::array<std::string, 4> titles{"稀有", "史诗", "传奇", "绝版"};
    if (step < 1 || step > 4)
        return {};
    const std::string& description = descriptions[static_cast<std::size_t>(step - 1)];
    std::string content =
        itemId >= 614 ? fmt::format("{}\n可获得：{}个属性加成效果", description, step) : description;
    return {titles[static_cast<std::size_t>(step - 1)], std::move(content)};
}

// Finds the icon by its exact path and uses its index for the text and the title, so the three
// arrays must keep the same order. The content is written only on a match and may be null; an
// unknown path returns an empty title.
std::string GoodsUI::AttributeStr(const std::string& iconPath, engine::Text* content) const {
    for (std::size_t i = 0; i < img_attributeArray.size(); ++i) {
        if (img_attributeArray[i] == iconPath) {
            if (content != nullptr)
                content->SetText(str_attribute[i]);
            return str_attributeTitle[i];
        }
    }
    return {};
}

void GoodsUI::OnCheckUI(const std::string& path, bool isQuality, std::int32_t itemId) {
    engine::Ref<engine::GameObject> self(&GetGameObject());
    LoadManager::CreateInstanceAutoRelease(
        "Prefabs/UI/Shop/CheckUI.prefab", [self, path, isQuality, itemId](engine::GameObject* card) {
            if (card == nullptr)
                return;
            auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr;
            if (ui == nullptr) {
                engine::Object::Destroy(card);
                return;
            }
            // As a child of this popup, the card goes away with it when the popup is closed first.
            card->GetTransform().SetParent(&self->GetTransform(), false);
            card->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            const engine::Transform& root = card->GetTransform();
            // "img_bg" sits directly under the card, so destroying its parent removes the card.
            // The handler does this itself only when the goods popup can no longer be reached;
            // otherwise OnClickUp does it and plays the sound.
            if (engine::GameObject* backdrop = shop::Child(root, "img_bg"))
                if (UIEventTrigger* trigger = UIEventTrigger::Get(backdrop, false))
                    trigger->onClick = [self](engine::GameObject* obj) {
                        if (auto* goods = self ? self->GetComponent<GoodsUI>() : nullptr)
                            goods->OnClickUp(obj);
                        else if (obj != nullptr && obj->GetTransform().Parent() != nullptr)
                            engine::Object::Destroy(&obj->GetTransform().Parent()->GetGameObject());
                    };
            shop::LoadPicture(shop::Find<engine::Image>(root, "check_bg/Image"), path, false);
            auto* title = shop::Find<engine::Text>(root, "check_bg/lab_title");
            auto* content = shop::Find<engine::Text>(root, "check_bg/lab_content");
            if (isQuality) {
                // The rarity step is the item's quality less one (frames 1 to 4 for qualities 2 to 5).
                const std::int32_t step = GameConfigManager::GetInstance().GetQualityByID(itemId) - 1;
                const auto [t, c] = QualityCard(step, itemId, ui->str_quality);
                if (title != nullptr)
                    title->SetText(t);
                if (content != nullptr)
                    content->SetText(c);
            } else if (title != nullptr) {
                title->SetText(ui->AttributeStr(path, content));
            }
            shop::Grow(card->GetTransform().Find("check_bg"), {0.7f, 0.7f, 1.0f}, {1.0f, 1.0f, 1.0f}, 0.5f);
        });
}

void GoodsUI::OnBuy(engine::GameObject*) {
    SoundManager::GetInstance().PlaySound("purchase");
    const ShopData* row =
        GameConfigManager::GetInstance().GetShopDataByItemID(static_cast<std::int32_t>(ItemID));
    if (row == nullptr || m_NotForSale)
        return;
    const std::int64_t price = row->Money();
    // A fragment price is not checked: the button is enabled only when the pieces suffice.
    if (shop::ShortOf(row->Money_id(), price, GetTransform().Parent()))
        return;
    engine::Ref<engine::GameObject> self(&GetGameObject());
    const std::int32_t moneyId = row->Money_id();
    const auto item = static_cast<std::int32_t>(ItemID);
    FragmentExchange::GetInstance().onExchangeEvent(item, [self, moneyId, price, item] {
        // This runs after the purchase succeeded. The currency, price and item were copied into
        // the callback, so the price is taken even if the popup was closed in the meantime; only
        // the presentation is then skipped.
        UserData& player = UserData::GetInstance();
        // Any id other than 1 and 2 is a fragment item, paid by adding a negative count: a price
        // of 30 becomes AddItem(moneyId, -30).
        if (moneyId == 1)
            player.SetCoin(player.Coin() - price);
        else if (moneyId == 2)
            player.SetDiamond(player.Diamond() - price);
        else
            player.AddItem(moneyId, static_cast<std::int32_t>(-price));
        if (auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr)
            ui->ShowObtainedPropsUI(item);
    });
}

void GoodsUI::ShowObtainedPropsUI(std::int32_t propsId) {
    // The obtained popup hangs under this view's parent, not under this view, because this view is
    // destroyed once the popup is ready and would take a child with it.
    engine::Ref<engine::Transform> under(GetTransform().Parent());
    const std::string name = m_goodsName;
    const ItemType type = m_goodsType;
    engine::Ref<engine::GameObject> self(&GetGameObject());
    LoadManager::CreateInstanceAutoRelease(
        "Prefabs/UI/Shop/ObtainedPropsUI.prefab",
        [under, name, type, propsId, self](engine::GameObject* popup) {
            if (popup == nullptr)
                return;
            // The picture helpers used below are members of this view, so it must still exist when
            // the prefab arrives; otherwise the popup is destroyed unfilled.
            auto* ui = self ? self->GetComponent<GoodsUI>() : nullptr;
            if (!under || ui == nullptr) {
                engine::Object::Destroy(popup);
                return;
            }
            engine::Transform& root = popup->GetTransform();
            root.SetParent(under.Get(), false);
            root.SetLocalPosition({0.0f, 0.0f, 0.0f});
            root.SetLocalScale({1.0f, 1.0f, 1.0f});
            shop::SetText(root, "obtained/name_bg/lab_name", name);
            const GameConfigManager& tables = GameConfigManager::GetInstance();
            engine::Transform* obtained = root.Find("obtained");
            if (type == ItemType::FLARE) {
                if (const SkinData* skin = tables.GetSkinDataByID(propsId))
                    ui->SetGoodsFlare(std::to_string(skin->Id()), obtained);
            } else if (type == ItemType::WEAPON) {
                // The root is passed here, while the other two types pass "obtained", because
                // SetGoodsImage's own path already starts with that name.
                if (const WeaponData* weapon = tables.GetWeaponDataByType(propsId))
                    ui->SetGoodsImage(weapon->Texture(), &root);
            } else if (type == ItemType::SKIN) {
                if (const SkinData* skin = tables.GetSkinDataByID(propsId))
                    ui->setGoodsSkeleton(std::to_string(skin->Id()), obtained);
            }
            engine::Ref<engine::GameObject> obtainedPopup(popup);
            if (auto* confirm = shop::Find<engine::Button>(root, "obtained/bt_confirm"))
                confirm->onClick.AddListener([obtainedPopup] {
                    if (!obtainedPopup)
                        return;
                    // The refresh comes before the destruction, since RefreshShopOf reaches the
                    // list through the popup's parent.
                    GoodsUI::RefreshShopOf(obtainedPopup.Get());
                    engine::Object::Destroy(obtainedPopup.Get());
                });
            const bool tencent = PlatformUtils::CurrentPlatform() == "QB_TENCENT";
            if (engine::GameObject* share = shop::Child(root, "obtained/bt_share")) {
                share->SetActive(tencent);
                if (auto* button = share->GetComponent<engine::Button>())
                    button->onClick.AddListener([] {
                        engine::GameObject* camera = engine::GameObject::Find("Main Camera");
                        // The capture covers the whole screen; a null camera is passed when the
                        // scene has no "Main Camera" or it carries no Camera component.
                        Utils::Capture(camera != nullptr ? camera->GetComponent<engine::Camera>() : nullptr,
                                       nullptr, {0, 0, engine::Screen::Width(), engine::Screen::Height()});
                    });
            }
            shop::Grow(obtained, {0.6f, 0.6f, 1.0f}, {1.0f, 1.0f, 1.0f}, 1.0f);
            // This view is destroyed last because the steps above still call its methods through
            // ui.
            engine::Object::Destroy(self.Get());
        });
}

// The list is looked up as "Scroll View" under the parent the popup hangs from, which is also the
// parent of the goods popup that opened it. Without a popup, a parent or a list, nothing is
// refreshed.
void GoodsUI::RefreshShopOf(engine::GameObject* obtained) {
    engine::Transform* parent = obtained != nullptr ? obtained->GetTransform().Parent() : nullptr;
    if (parent == nullptr)
        return;
    if (auto* list = shop::Find<ShopListView>(*parent, "Scroll View"))
        list->UpdateShop();
}

// The completion runs after the refresh call, and also when there was no list to refresh.
void GoodsUI::RefreshShop(engine::GameObject* obtained, std::function<void()> completion) {
    RefreshShopOf(obtained);
    if (completion)
        completion();
}

// obj is the clicked backdrop, so its parent is the info card; the goods popup below stays open.
void GoodsUI::OnClickUp(engine::GameObject* obj) {
    SoundManager::GetInstance().PlaySound("press");
    if (obj != nullptr && obj->GetTransform().Parent() != nullptr)
        engine::Object::Destroy(&obj->GetTransform().Parent()->GetGameObject());
}

// Closes the goods popup itself, whichever object was clicked, along with the info cards hanging
// under it.
void GoodsUI::OnClose(engine::GameObject*) {
    SoundManager::GetInstance().PlaySound("press");
    engine::Object::Destroy(&GetGameObject());
}
