// The store side's receipts: checked over HTTPS against the loopback server with a certificate made
// for the test, the form URL-encoded, verified only on the strict reply, each receipt credited
// once and only after verification (statistics included), and never logged.
#include <fstream>
#include <string>

#include "platform/dispatch/MainThreadDispatcher.h"

#include "HttpServer.h"
#include "PayFixture.h"
#include "UpdateServer.h"
#include "settings/BuildSettings.h"

namespace {

class StoreReceiptTest : public PayFixture {
protected:
    std::string FirstChannel() const override { return "ios"; }

    void SetUp() override {
        PayFixture::SetUp();
        const testserver::TlsIdentity identity = testserver::SelfSignedCertificate();
        ASSERT_FALSE(identity.certificatePem.empty());
        m_Ca = (dir.Path() / "receipt-ca.pem").string();
        std::ofstream(m_Ca) << identity.certificatePem;
        ASSERT_TRUE(store.StartTls(identity));
        RequestManager::SetReceiptUrl(store.ReceiptUrl());
        RequestManager::SetReceiptCaFile(m_Ca);
    }
    void TearDown() override {
        store.Stop();
        RequestManager::SetReceiptUrl(settings::kReceiptUrl);
        RequestManager::SetReceiptCaFile(settings::kReceiptCaFile);
        PayFixture::TearDown();
    }
    // Hands a receipt to the buyer for a store product and waits until its check was answered.
    void Receipt(PayController::Buyer buyer, const std::string& storeId, const std::string& receipt) {
        receipts.push_back(receipt);
        const std::size_t checks = store.Count("/quibbo/apple/verifyreceipt.php");
        pay().SetProductID(buyer, storeId);
        pay().ProvideContent(buyer, receipt);
        ASSERT_TRUE(PumpUntil([&] {
            platform::MainThreadDispatcher::Instance().Drain();  // where the HTTP replies are queued
            return log.Contains("==========http status:") &&
                   store.Count("/quibbo/apple/verifyreceipt.php") > checks;
        }));
        for (int i = 0; i < 10; ++i)
            Frame();
        log.Clear();
    }

    testserver::UpdateServer store;
    std::string m_Ca;
};

TEST_F(StoreReceiptTest, OnlyTheStrictReplyVerifiesAndEachReceiptCountsOnce) {
    ASSERT_EQ(store.ReceiptUrl().rfind("https://", 0), 0u);
    const struct {
        const char* reply;
        bool verified;
    } cases[] = {{"21007", false}, {"10", false}, {"0 0", false}, {"", false}, {"0", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        store.SetReceiptAnswer(c.reply);
        Receipt(PayController::Buyer::FirstSale, "com.arena.offer51", "MIIT-receipt-" + std::to_string(++n));
        EXPECT_EQ(pay().Credited(), c.verified ? 1u : 0u);
        EXPECT_EQ(PayEvents(), c.verified ? 1 : 0) << "the statistics wait for the verification";
    }
    // The verified offer receipt: the store product's skin (631), booked at once (no offer open).
    EXPECT_TRUE(user().IsItemExits(631));
    // The same receipt again counts for nothing.
    const std::size_t checks = store.Count("/quibbo/apple/verifyreceipt.php");
    pay().ProvideContent(PayController::Buyer::FirstSale, "MIIT-receipt-5");
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(store.Count("/quibbo/apple/verifyreceipt.php"), checks);
    EXPECT_EQ(pay().Credited(), 1u);
}

TEST_F(StoreReceiptTest, TheFormIsEncodedAndTheCertificateChecked) {
    const std::string awkward = "MIIT+ab/c=d&uid=1&receipt=x %41;,";
    store.AcceptOnlyReceipt(std::to_string(user().Uid()), awkward);
    Receipt(PayController::Buyer::DiamondList, "com.arena.ios.diamond300", awkward);
    EXPECT_EQ(pay().Credited(), 1u) << "the server read the receipt as it was sent";
    EXPECT_EQ(UIManager::GetInstance().VerifyCommonUI(UIType::tipsone), nullptr)
        << "no message box on the store side";
    // A certificate nobody trusts: no reply, nothing credited.
    RequestManager::SetReceiptCaFile("");
    const std::size_t checks = store.Count("/quibbo/apple/verifyreceipt.php");
    receipts.push_back("MIIT-untrusted");
    pay().ProvideContent(PayController::Buyer::DiamondList, "MIIT-untrusted");
    ASSERT_TRUE(PumpUntil([&] {
        platform::MainThreadDispatcher::Instance().Drain();
        return log.Contains("==========http status:-1");
    }));
    EXPECT_EQ(store.Count("/quibbo/apple/verifyreceipt.php"), checks) << "refused before any request";
    EXPECT_EQ(pay().Credited(), 1u);
}

}  // namespace
