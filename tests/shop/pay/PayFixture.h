// Payments against the loopback server over real sockets, with a scripted host standing for the
// distribution channel's application: the server answers the pay messages from the world's "pay"
// section (its pay result pushed only when a test pushes it), the host records every call and
// calls back by object and method name when a test says so.
//
// Every test runs with the whole log captured; at the end no line may hold an order token, an
// order signature or a receipt the test used (Secrets()).
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/ui/UIEventData.h"
#include "platform/host/ScriptedHost.h"
#include "platform/stats/Statistics.h"

#include "data/DataServices.h"
#include "data/FileUtilsLookups.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/NormalEvent.h"
#include "foundation/PlatformUtils.h"
#include "net/protocol/Protocol.h"
#include "shop/FirstSaleMethod.h"
#include "shop/PayController.h"
#include "shop/PurchaseUI.h"
#include "shop/RowItem.h"
#include "shop/ShopScreenSupport.h"
#include "shop/ShopServices.h"
#include "shop/ShopTestSupport.h"
#include "social/SocialScreenFixture.h"
#include "ui/ObtainController.h"
#include "ui/UIEventTrigger.h"

class PayFixture : public SocialScreenFixture {
protected:
    // The channel the host names; a test changes it with Channel().
    virtual std::string FirstChannel() const { return "QB_360"; }

    void Adjust(nlohmann::json& world) override {
        world["pay"]["enabled"] = true;
        world["pay"]["pushresult"] = false;
        AdjustPay(world);
    }
    virtual void AdjustPay(nlohmann::json&) {}

    void SetUp() override {
        platform::Host::Install(host);
        Channel(FirstChannel());
        SocialScreenFixture::SetUp();
        shoptest::LoadSampleTables();
        InstallShopServices();
        InstallFileUtilsLookups();
        InstallDataServices();  // the pay orders read the player model
        for (const char* folder : {"Prefabs/UI/Shop", "Prefabs/UI/FirstSale", "Prefabs/UI/FirstRecharge",
                                   "Prefabs/UI/SignIn", "Prefabs/UI/Shop/spine"})
            LoadFolder(folder);
        engine::GameObject::Create("PlatformUtils")->AddComponent<PlatformUtils>();  // the host's receiver
        PayController::Instance().Reset();
        platform::stats::Statistics::Start("test-key", "test");
        m_Stats = (dir.Path() / "stats.txt").string();
        platform::stats::Statistics::SetRecordFile(m_Stats);
    }
    void TearDown() override {
        SocialScreenFixture::TearDown();
        platform::stats::Statistics::SetRecordFile({});
        platform::stats::Statistics::Reset();
        PayController::Instance().Reset();
        PlatformUtils::ResetCurrentPlatform();
        platform::Host::Install(nullptr);
        for (const auto& [level, line] : log.Lines())
            for (const std::string& secret : Secrets())
                EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in the log: " << line;
    }

    void LoadFolder(const std::string& folder) {
        const std::filesystem::path root = std::filesystem::path(CLIENT_ASSETS_DIR) / folder;
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            if (entry.path().extension() != ".prefab")
                continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            std::string error;
            auto node = engine::ParseTemplateText(text.str(), &error);
            ASSERT_TRUE(node) << entry.path() << ": " << error;
            loader.Templates[folder + "/" + entry.path().filename().string()] = *node;
        }
    }

    // What must never reach the log: the tokens and signatures of the server's orders, and the
    // receipts a test hands over.
    virtual std::vector<std::string> Secrets() const {
        std::vector<std::string> secrets{"TOKEN", "SIGN"};
        secrets.insert(secrets.end(), receipts.begin(), receipts.end());
        return secrets;
    }

    void Channel(const std::string& name) {
        host->Answer("getChannel", name);
        PlatformUtils::ResetCurrentPlatform();
    }
    static PayController& pay() { return PayController::Instance(); }

    // Waits until the host got one more call of the method than before.
    bool HostCalled(const std::string& method, std::size_t before) {
        return PumpUntil([&] { return host->CallCount(method) > before; });
    }
    // The server's pay result, and the host's report of the order that is named.
    void Push() {
        SprotoType::payresult::request paid;
        paid.SetErrno(0);
        ASSERT_TRUE(server->PushLobby(Protocol::payresult::Tag, &paid));
        const std::size_t results = pay().PayResults();
        ASSERT_TRUE(PumpUntil([&] { return pay().PayResults() > results; }));
        Frame();
    }
    void Callback(const std::string& orderId, const char* method = "PaySuccess") {
        host->Deliver(PayController::kReceiverName, method, orderId);
        Frame();
    }
    // The "pay" events recorded so far.
    int PayEvents() const {
        std::ifstream in(m_Stats);
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            n += line.rfind("pay ", 0) == 0 ? 1 : 0;
        return n;
    }
    // The order the server received last: {goodsid, money}.
    std::pair<std::int64_t, std::int64_t> LastOrder() const {
        auto sent = std::dynamic_pointer_cast<const SprotoType::order::request>(server->LastRequest("order"));
        return sent ? std::pair{sent->goodsid(), sent->money()} : std::pair<std::int64_t, std::int64_t>{0, 0};
    }
    // Confirms the open skin-obtained popup.
    bool ConfirmObtained() {
        if (!PumpUntil([&] { return Obtained() != nullptr; }))
            return false;
        engine::GameObject* popup = Obtained();
        engine::PointerEventData data;
        engine::Transform* confirm = popup->GetTransform().Find("obtained/bt_confirm");
        confirm->GetGameObject().GetComponent<UIEventTrigger>()->OnPointerClick(data);
        Frame();
        Frame();
        return true;
    }
    engine::GameObject* Obtained() const {
        for (const char* layer : {"normal", "popup"})
            if (engine::Transform* l = canvas->GetTransform().Find(layer))
                for (std::size_t i = 0; i < l->ChildCount(); ++i) {
                    engine::GameObject& child = l->GetChild(i)->GetGameObject();
                    if (child.Name() == "ObtainedPropsUI(Clone)" && !child.IsDestroyed())
                        return &child;
                }
        return nullptr;
    }
    std::string ObtainedName() const {
        engine::GameObject* popup = Obtained();
        return popup ? TextAt(popup, "obtained/name_bg/lab_name") : "<none>";
    }
    // Closes the items-obtained popup as a tap on it does (its end action runs).
    void CloseItemsObtained() {
        ASSERT_TRUE(PumpUntil([] { return UIManager::GetInstance().GetUnderUI(UIType::obtain) != nullptr; }));
        UIManager::GetInstance().GetUnderUI(UIType::obtain)->GetComponent<ObtainController>()->Close();
        Frame();
    }

    engine::LogCapture log;
    std::shared_ptr<platform::ScriptedHost> host = std::make_shared<platform::ScriptedHost>();
    std::vector<std::string> receipts;
    std::string m_Stats;
};
