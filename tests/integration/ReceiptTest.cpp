// The store receipt check against the loopback HTTP server: only a 200 whose body is exactly "0"
// verifies it; the callback then runs on the main thread; the receipt never reaches the log.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include "ClientFixture.h"
#include "UpdateServer.h"
#include "data/UserData.h"
#include "net/RequestManager.h"

namespace {

// Sends a receipt to a local HTTP server whose answer each test chooses, and reports whether the
// success callback ran. The server starts before the receipt URL is built, because the URL needs
// its port. PayAndWait pumps frames until the log shows a handled reply, so it also ends when no
// callback is due.
class ReceiptTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ASSERT_TRUE(http.Start());
        RequestManager::SetReceiptUrl("http://127.0.0.1:" + std::to_string(http.Port()) +
                                      "/quibbo/apple/verifyreceipt.php");
        UserData::GetInstance().SetUid(10001);
    }
    void TearDown() override {
        http.Stop();
        ClientFixture::TearDown();
    }
    // Pays and waits until the reply was handled; whether the callback ran.
    bool PayAndWait(bool withCallback = true) {
        // Opened anew before each payment, so an earlier payment's status line cannot end the
        // wait.
        engine::LogCapture log;
        bool verified = false;
        RequestManager::Pay(kReceipt, withCallback ? RequestManager::Done([&] {
                                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                                verified = true;
                            })
                                                   : nullptr);
        EXPECT_TRUE(PumpUntil([&] { return log.Contains("==========http status:"); }));
        // One more frame, in case the callback runs after the status line was logged.
        Frame();
        EXPECT_FALSE(log.Contains(kReceipt));
        return verified;
    }

    static constexpr const char* kReceipt = "MIIT-secret-receipt-data";
    testserver::UpdateServer http;
};

TEST_F(ReceiptTest, OnlyAnExactZeroVerifiesTheReceipt) {
    // Outer white space is trimmed, so " 0\n" passes, while "0 0" keeps its inner space and fails,
    // as does "10", which merely contains a zero.
    const std::pair<std::string, bool> cases[] = {
        {"0", true}, {" 0\n", true}, {"10", false},  {"404", false},
        {"", false}, {"ok", false},  {"0 0", false},
    };
    for (const auto& [body, verified] : cases) {
        http.SetReceiptAnswer(body);
        EXPECT_EQ(PayAndWait(), verified) << "[" << body << "]";
    }
    // Seven bodies must mean seven requests: none skipped, none repeated.
    EXPECT_EQ(http.Count("/quibbo/apple/verifyreceipt.php"), std::size(cases));
}

TEST_F(ReceiptTest, ABodyThatEchoesTheReceiptIsLoggedWithoutIt) {
    http.SetReceiptAnswer(std::string("{\"receipt\": \"") + kReceipt + "\"}");
    EXPECT_FALSE(PayAndWait());
}

TEST_F(ReceiptTest, NoServerOrNoCallbackCallsNothing) {
    EXPECT_FALSE(PayAndWait(false));
    http.Stop();
    EXPECT_FALSE(PayAndWait());  // refused: status -1, only logged
}

TEST(ReceiptVerdict, StatusAndTrimmedBody) {
    EXPECT_TRUE(RequestManager::IsReceiptVerified(200, "0"));
    EXPECT_TRUE(RequestManager::IsReceiptVerified(200, "\t0\r\n"));
    // A body of "0" does not help without status 200.
    EXPECT_FALSE(RequestManager::IsReceiptVerified(500, "0"));
    EXPECT_FALSE(RequestManager::IsReceiptVerified(-1, "0"));
    EXPECT_FALSE(RequestManager::IsReceiptVerified(200, "100"));
}

}  // namespace
