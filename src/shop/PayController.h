// PayController: the one owner of real-money orders for the run. The top-up window's diamond list
// and the first-sale offer start their purchases here; the order state (the pay id of each order,
// its order id from the server, the store product id of the store side) lives here and not on the
// screens, so a screen that closes loses nothing and a late report still finds its own order.
//
// Roads, by the channel PlatformUtils::CurrentPlatform() names:
// - "QB_TENCENT" (diamond list only): the host's "onPayModule" with the price in tenths of a yuan;
//   no order; the diamonds come with the server's balance (PurchaseUI::TencentPayCallback).
// - "QB_XIAOMI", "QB_OPPO" (diamond list): `order`, then the host's "miPay" / "oppoPay".
// - any other channel with a channel id, and the first-sale offer on every such channel: `order`,
//   then PlatformUtils::DealOrder.
// - a channel without a channel id: nothing is sent (GetChannelId logs why).
// Every order names the receiving object kReceiverName and the callback "PaySuccess" (diamond
// list) or "PayBuySuccess" (first-sale offer).
//
// Crediting. Each order is bound to its pay id and to its order id (the part of the order reply's
// `data` before the first ','), and is credited at most once:
// - the host's callback credits the order whose order id is its argument; a callback naming no
//   order, or an order already credited, credits nothing (so a late callback of an earlier order
//   never credits a newer one);
// - the pay-result push (slot SYNC_PAYRESULT, errno 0) credits the newest order not yet credited;
// - the store side's receipt (ProvideContent) is bound to the store product announced before it
//   (SetProductID) and credited after the receipt verification, once per receipt.
// Credit of the diamond list: the diamonds shown (+Num on "QB_OPPO", "QB_XIAOMI", "QB_360",
// "QB_UC"), the first-recharge check (an open first-recharge window of a player without a top-up
// gets CheckIsRecharge(true), and the top-up window closes), the pay and product statistics, and the
// message box "充值成功!" (not on the store side). Credit of the first-sale offer: the statistics,
// then the attached offer grants the pack (FirstSaleMethod::AddItem); with no offer open the
// pack's skins are booked at once.
//
// Secrets: receipts, order strings and host arguments are never logged (a length at most).
//
// Thread: main thread only (the receipt reply reaches it through the main-thread queue). Lifetime:
// one instance for the run; attached screens detach themselves when destroyed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class PayData;

// A screen that grants what an order of its kind bought (the first-sale offer).
class IPayGrant {
public:
    virtual ~IPayGrant() = default;
    // The order of payId was paid: present and book its contents.
    virtual void GrantPaid(std::int32_t payId) = 0;
};

class PayController {
public:
    enum class Buyer { DiamondList, FirstSale };

    static constexpr const char* kReceiverName = "PayReceiver";
    static constexpr std::size_t kKeptOrders = 32;

    static PayController& Instance();

    // The screens: a screen attaches when it is shown and detaches when it closes. Attaching also
    // (re)takes the pay-result slot. Detaching a screen that is not attached does nothing.
    void Attach(Buyer buyer, IPayGrant* grant = nullptr);
    void Detach(Buyer buyer, IPayGrant* grant = nullptr);
    bool Attached(Buyer buyer) const;

    // Starts the purchase of the pay product payId for the buyer (see the roads above). False when
    // nothing was started (no product row, no channel id, the host failed).
    bool Buy(Buyer buyer, std::int32_t payId);

    // The host's callback ("PaySuccess" / "PayBuySuccess") with its argument.
    void HostPaid(Buyer buyer, std::string_view orderId);
    // The pay-result push with errno 0.
    void PushPaid();
    // The store side: the product id it will sell next, and the receipt of a purchase.
    void SetProductID(Buyer buyer, std::string storeId);
    void ProvideContent(Buyer buyer, std::string receipt);
    const std::string& StoreID(Buyer buyer) const;

    // The last pay id ordered by the buyer (0 before any).
    std::int32_t PayID(Buyer buyer) const;
    // Orders credited, and pay results received, since the start (or the last Reset).
    std::size_t Credited() const { return m_CreditCount; }
    std::size_t PayResults() const { return m_PayResults; }
    // Forgets every order, store id and attached screen (tests, a new login).
    void Reset();

    // The part of an order reply's data that names the order: everything before the first ','.
    static std::string OrderIdOf(std::string_view data);

private:
    struct Order {
        Buyer buyer = Buyer::DiamondList;
        std::int32_t payId = 0;
        std::string orderId;
        bool credited = false;
    };

    PayController() = default;
    void Ordered(Buyer buyer, std::int32_t payId, const std::string& data);
    void Credit(Buyer buyer, std::int32_t payId, bool storeSide);
    void CreditDiamonds(const PayData& product, bool storeSide);
    void CreditFirstSale(const PayData& product);
    void TakeSlot();
    engine::GameObject* Receiver();

    std::deque<Order> m_Orders;        // oldest first, at most kKeptOrders
    std::set<std::size_t> m_Receipts;  // hashes of receipts taken, so each is credited once
    std::string m_StoreID[2];
    std::int32_t m_PayID[2] = {0, 0};
    bool m_Attached[2] = {false, false};
    IPayGrant* m_Grant = nullptr;
    std::size_t m_CreditCount = 0;
    std::size_t m_PayResults = 0;
    engine::Ref<engine::GameObject> m_Receiver;
};

// The receiving object's component: the host's callbacks by name reach the controller through it.
class PayReceiver : public engine::Component {
public:
    void PaySuccess(const std::string& arg);
    void PayBuySuccess(const std::string& arg);
    static void RegisterType();
};
