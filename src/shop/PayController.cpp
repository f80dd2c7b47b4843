/*
 * Carries a purchase from the order request to the credit. Buy asks the server for an order,
 * Ordered records it and starts the platform's payment, and HostPaid (called by name through
 * PayReceiver) or PushPaid (the server's pay result) credits it. Store receipts take their own way
 * through ProvideContent and have no entry in m_Orders. Both ways end in Credit, which splits by
 * buyer. The credited flag in m_Orders is shared by the two reports and keeps a recorded order
 * from being credited twice.
 */
#include "shop/PayController.h"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "platform/stats/Statistics.h"

#include "data/GameConfigManager.h"
#include "data/UserData.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "net/EmitType.h"
#include "net/RequestManager.h"
#include "net/UserHelper.h"
#include "net/protocol/SprotoType.h"
#include "shop/FirstSaleMethod.h"
#include "ui/UIManager.h"

namespace {

// Slot in the arrays kept per buyer: 0 for DiamondList, 1 for anything else. Reset clears slots 0
// and 1 by hand, so another buyer needs changes in both places.
std::size_t Index(PayController::Buyer buyer) {
    return buyer == PayController::Buyer::DiamondList ? 0 : 1;
}

// These strings go out with the payment as the callback name and must equal the ones registered in
// PayReceiver::RegisterType.
const char* CallbackOf(PayController::Buyer buyer) {
    return buyer == PayController::Buyer::DiamondList ? "PaySuccess" : "PayBuySuccess";
}

// The cash figure is Money() divided by 100: a product with Money() 600 is recorded as cash=6.
void PayStatistics(const PayData& product) {
    platform::stats::Statistics::Record(
        "pay", fmt::format("cash={} source=1 coin={}", product.Money() / 100, product.Num()));
    platform::stats::Statistics::Record(product.Descript());
}

}  // namespace

PayController& PayController::Instance() {
    static PayController* instance = new PayController();  // for the run
    return *instance;
}

// The order id is the part before the first comma: "A17,x" gives "A17". Without a comma find
// returns npos and the whole text is the id; "" and ",x" give an empty id, which Ordered refuses.
std::string PayController::OrderIdOf(std::string_view data) {
    return std::string(data.substr(0, data.find(',')));
}

// Only a FirstSale grant is kept. It is a raw pointer that CreditFirstSale calls later, so the
// offer must detach before it is destroyed.
void PayController::Attach(Buyer buyer, IPayGrant* grant) {
    m_Attached[Index(buyer)] = true;
    if (buyer == Buyer::FirstSale)
        m_Grant = grant;
    TakeSlot();
}

// A null grant detaches whichever offer is attached. For DiamondList the grant is not looked at.
void PayController::Detach(Buyer buyer, IPayGrant* grant) {
    if (buyer == Buyer::FirstSale) {
        if (grant != nullptr && grant != m_Grant)
            return;  // an older offer going after a newer one attached
        m_Grant = nullptr;
    }
    m_Attached[Index(buyer)] = false;
}

bool PayController::Attached(Buyer buyer) const {
    return m_Attached[Index(buyer)];
}

// The handler passes nothing of the message on, so PushPaid has to pick the order from m_Orders
// itself.
void PayController::TakeSlot() {
    UserHelper::GetInstance().AddCallBack<SprotoType::payresult::request>(
        EmitType::SYNC_PAYRESULT,
        [](std::shared_ptr<SprotoType::payresult::request>) { PayController::Instance().PushPaid(); }, true);
}

// Created on first use and again if the object was destroyed, so callers should ask here each time
// instead of keeping the pointer.
engine::GameObject* PayController::Receiver() {
    if (!m_Receiver || m_Receiver->IsDestroyed()) {
        // The static's initializer runs once, which registers the type before the first
        // AddComponent.
        static const bool registered = (PayReceiver::RegisterType(), true);
        (void)registered;
        engine::GameObject* object = engine::GameObject::Create(kReceiverName);
        object->AddComponent<PayReceiver>();
        // A payment can outlast the scene it began in, and its callback looks for this object by
        // name.
        engine::Object::DontDestroyOnLoad(object);
        m_Receiver = object;
    }
    return m_Receiver.Get();
}

// True means that the request went out, not that anything was paid.
bool PayController::Buy(Buyer buyer, std::int32_t payId) {
    const PayData* product = GameConfigManager::GetInstance().GetPayDataByID(payId);
    if (product == nullptr) {
        engine::Log::Error(fmt::format("pay: no product {}", payId));
        return false;
    }
    const std::string& channel = PlatformUtils::CurrentPlatform();
    // This channel asks for no order here: it hands over Money() / 10, so 600 goes out as "60",
    // and the result is that of the call.
    if (buyer == Buyer::DiamondList && channel == "QB_TENCENT") {
        m_PayID[Index(buyer)] = payId;
        return PlatformUtils::CallJavaStatic("onPayModule", std::to_string(product->Money() / 10));
    }
    const std::optional<std::int32_t> platformId = PlatformUtils::GetChannelId();
    if (!platformId)
        return false;  // logged by GetChannelId
    // For these two channels PayID keeps its old value until Ordered has accepted the reply.
    const bool atReply = buyer == Buyer::DiamondList && (channel == "QB_XIAOMI" || channel == "QB_OPPO");
    if (!atReply)
        m_PayID[Index(buyer)] = payId;
    const std::int32_t money = product->Money();
    TakeSlot();  // the pay result of this order reaches the controller, whoever asked
    // The ids are captured by value because the reply may come after Buy has returned; Ordered
    // looks the product up again.
    RequestManager::GetOrder(payId, money, *platformId, [buyer, payId](const std::string& data) {
        PayController::Instance().Ordered(buyer, payId, data);
    });
    return true;
}

void PayController::Ordered(Buyer buyer, std::int32_t payId, const std::string& data) {
    const PayData* product = GameConfigManager::GetInstance().GetPayDataByID(payId);
    const std::string orderId = OrderIdOf(data);
    if (product == nullptr || orderId.empty()) {
        engine::Log::Error(
            fmt::format("pay: the order of product {} came without an order id; not paid", payId));
        return;
    }
    // HostPaid finds an order by its id, so an id may stand in the list only once.
    if (std::any_of(m_Orders.begin(), m_Orders.end(), [&](const Order& o) { return o.orderId == orderId; })) {
        engine::Log::Error(fmt::format("pay: the server repeated an order id (product {}); not paid", payId));
        return;
    }
    m_PayID[Index(buyer)] = payId;
    // Recorded before the payment starts, so that a callback arriving during the call already
    // finds its order.
    m_Orders.push_back(Order{buyer, payId, orderId, false});
    // The oldest orders go first. A report for a dropped one ends in HostPaid's warning and
    // credits nothing.
    while (m_Orders.size() > kKeptOrders)
        m_Orders.pop_front();
    const std::string object = Receiver()->Name();
    const std::string callback = CallbackOf(buyer);
    const std::string& channel = PlatformUtils::CurrentPlatform();
    const std::string uid = std::to_string(UserData::GetInstance().Uid());
    if (buyer == Buyer::FirstSale)
        engine::Log::Info("============orderresponse============");
    // The units differ by channel: for Money() 600, miPay gets "6" and oppoPay "600". Both get the
    // full order data, not just the id. FirstSale goes through DealOrder on every channel.
    if (buyer == Buyer::DiamondList && channel == "QB_XIAOMI") {
        PlatformUtils::CallJavaStatic("miPay", object, uid, std::to_string(product->Money() / 100), data,
                                      callback);
    } else if (buyer == Buyer::DiamondList && channel == "QB_OPPO") {
        engine::Log::Info(fmt::format("eeeeeeeeeeeeeeeeeeeeee= ({} bytes)", data.size()));
        PlatformUtils::CallJavaStatic("oppoPay", object, uid, std::to_string(product->Money()),
                                      std::to_string(product->Num()), data, callback);
    } else {
        PlatformUtils::DealOrder(Receiver()->GetTransform(), *product, data, callback);
    }
}

// The buyer must match as well as the id, so a diamond callback cannot credit a first-sale order.
// An empty id matches nothing.
void PayController::HostPaid(Buyer buyer, std::string_view orderId) {
    auto it = std::find_if(m_Orders.begin(), m_Orders.end(), [&](const Order& o) {
        return o.buyer == buyer && !orderId.empty() && o.orderId == orderId;
    });
    if (it == m_Orders.end()) {
        engine::Log::Warning(
            fmt::format("pay: {} names no order of this client; nothing credited", CallbackOf(buyer)));
        return;
    }
    if (it->credited) {
        engine::Log::Info(fmt::format("pay: {} for an order already credited", CallbackOf(buyer)));
        return;
    }
    // Set before Credit, so a further report that arrives while crediting runs is already turned
    // away. The order stays listed to recognise repeats.
    it->credited = true;
    Credit(it->buyer, it->payId, false);
}

// Takes the newest order still open: with A and B open and C credited, B is credited. m_PayResults
// also counts results that find no order.
void PayController::PushPaid() {
    ++m_PayResults;
    for (auto it = m_Orders.rbegin(); it != m_Orders.rend(); ++it) {
        if (it->credited)
            continue;
        engine::Log::Info(it->buyer == Buyer::DiamondList ? "\n ===== 支付成功 ===== " : "\n 支付成功 ");
        it->credited = true;
        Credit(it->buyer, it->payId, false);
        return;
    }
    engine::Log::Info("pay: a pay result with no order waiting; nothing credited");
}

void PayController::SetProductID(Buyer buyer, std::string storeId) {
    m_StoreID[Index(buyer)] = std::move(storeId);
}

const std::string& PayController::StoreID(Buyer buyer) const {
    return m_StoreID[Index(buyer)];
}

// SetProductID has to come first, since the product is found by the store id held at this moment.
// Only the receipt's hash is kept, taken before the text is moved into the request.
void PayController::ProvideContent(Buyer buyer, std::string receipt) {
    const std::size_t key = std::hash<std::string>{}(receipt);
    engine::Log::Info(fmt::format("[MsgFrom ios]proivideContent : ({} bytes)", receipt.size()));
    if (receipt.empty() || m_Receipts.contains(key)) {
        engine::Log::Warning("pay: an empty or repeated receipt; nothing credited");
        return;
    }
    // Remembered before the request is sent, so a repeat during the wait is dropped too.
    m_Receipts.insert(key);
    // Bound now: a store id announced later belongs to a later purchase.
    const PayData* product = GameConfigManager::GetInstance().GetPayDataByStoreID(m_StoreID[Index(buyer)]);
    // With no row for the store id, 0 is passed on and Credit looks that id up when the reply
    // comes.
    const std::int32_t payId = product != nullptr ? product->Id() : 0;
    RequestManager::Pay(std::move(receipt), [buyer, payId] {
        engine::Log::Info("==========支付成功===========");
        PayController::Instance().Credit(buyer, payId, true);
    });
}

std::int32_t PayController::PayID(Buyer buyer) const {
    return m_PayID[Index(buyer)];
}

// Reports for earlier orders match nothing after this. The receiver object and the pay result
// handler stay, but an open offer must attach again to be granted through.
void PayController::Reset() {
    m_Orders.clear();
    m_Receipts.clear();
    m_StoreID[0].clear();
    m_StoreID[1].clear();
    m_PayID[0] = m_PayID[1] = 0;
    m_Attached[0] = m_Attached[1] = false;
    m_Grant = nullptr;
    m_CreditCount = 0;
    m_PayResults = 0;
}

// storeSide is true only for receipts from ProvideContent. m_CreditCount rises only once the
// product row is found.
void PayController::Credit(Buyer buyer, std::int32_t payId, bool storeSide) {
    const PayData* product = GameConfigManager::GetInstance().GetPayDataByID(payId);
    if (product == nullptr) {
        engine::Log::Warning(fmt::format("pay: product {} has no row; nothing credited", payId));
        return;
    }
    ++m_CreditCount;
    if (buyer == Buyer::DiamondList)
        CreditDiamonds(*product, storeSide);
    else
        CreditFirstSale(*product);
}

void PayController::CreditDiamonds(const PayData& product, bool storeSide) {
    UserData& user = UserData::GetInstance();
    if (!storeSide) {
        const std::string& channel = PlatformUtils::CurrentPlatform();
        // Only on these channels is the balance raised here, by Num(): 100 diamonds and a product
        // of 60 give 160.
        if (channel == "QB_OPPO" || channel == "QB_XIAOMI" || channel == "QB_360" || channel == "QB_UC")
            user.SetDiamond(user.Diamond() + product.Num());
    }
    if (engine::GameObject* window = engine::GameObject::Find("FirstRechargeUI(Clone)")) {
        auto* recharge = window->GetComponent<FirstRechargeMethod>();
        // Applies only while that window exists and hastopup() is still false.
        if (recharge != nullptr && !user.hastopup()) {
            recharge->CheckIsRecharge(true);
            if (storeSide)
                EventsDispatcher::TriggerEvent(NormalEvent::HideUI, UIType::purchase);
            else
                UIManager::GetInstance().HideUI(UIType::purchase);
        }
    }
    PayStatistics(product);
    if (!storeSide)
        UIManager::GetInstance().ShowTipsOneUI("充值成功!");
}

// Either the attached offer grants the product or, with none attached, one of each of its skins is
// added here; the return keeps the two apart.
void PayController::CreditFirstSale(const PayData& product) {
    PayStatistics(product);
    engine::Log::Info("购买皮肤成功！");
    if (m_Grant != nullptr) {
        m_Grant->GrantPaid(product.Id());
        return;
    }
    // The offer is closed: what was paid is still booked.
    for (const std::int64_t skin : FirstSaleMethod::SkinsOf(product.Id()))
        UserData::GetInstance().AddItem(skin, 1);
}

// The argument is compared as the whole order id, with no cut at a comma: "A17" matches a recorded
// "A17", "A17,x" does not.
void PayReceiver::PaySuccess(const std::string& arg) {
    PayController::Instance().HostPaid(PayController::Buyer::DiamondList, arg);
}

void PayReceiver::PayBuySuccess(const std::string& arg) {
    PayController::Instance().HostPaid(PayController::Buyer::FirstSale, arg);
}

void PayReceiver::RegisterType() {
    engine::ComponentRegistry::Instance()
        .Register<PayReceiver>("PayReceiver")
        .Method("PaySuccess", &PayReceiver::PaySuccess)
        .Method("PayBuySuccess", &PayReceiver::PayBuySuccess);
}
