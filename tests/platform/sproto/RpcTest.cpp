// The RPC layer: package layout, dispatch by type and by session, and the faults it reports.
#include <thread>

#include <gtest/gtest.h>

#include "platform/sproto/Pack.h"
#include "platform/sproto/Rpc.h"

#include "sprototest/CodecTestProtocol.h"
#include "support/sproto/Bytes.h"

using namespace platform::sproto;

namespace {

const ProtocolTable& Table() {
    return CodecTestProtocol::Instance();
}

std::string Unpacked(const std::vector<std::uint8_t>& packed) {
    return ToHex(Unpack(packed));
}

template <class T>
std::shared_ptr<T> As(const Package& p) {
    auto body = std::dynamic_pointer_cast<T>(p.body);
    EXPECT_TRUE(body) << "body of the wrong type";
    return body;
}

}  // namespace

TEST(Rpc, RequestLayout) {
    CodecTest::ping::request req;
    req.SetN(5);
    // Header {type 1, session 2}, then the body {n 5}, padded to 8 bytes by the packing.
    EXPECT_EQ(Unpacked(EncodeRequest(Table(), 1, &req, 2)),
              "02 00 04 00 06 00 01 00 0c 00 00 00 00 00 00 00");
    // Without a session the header holds the type alone.
    EXPECT_EQ(Unpacked(EncodeRequest(Table(), 2, nullptr, std::nullopt)), "01 00 06 00 00 00 00 00");
    // A reply holds the session alone: a skip slot for tag 0, then the session.
    EXPECT_EQ(Unpacked(EncodeResponse(70000, nullptr)), "02 00 01 00 00 00 04 00 00 00 70 11 01 00 00 00");
}

TEST(Rpc, RequestAndReplyRoundTrip) {
    RpcClient client(Table());
    CodecTest::ping::request req;
    req.SetN(41);
    const std::vector<std::uint8_t> sent = client.Request(CodecTestProtocol::ping::Tag, &req, 9);
    EXPECT_EQ(client.PendingSessions(), 1u);

    // The peer's side: a request with a session.
    const Package in = Dispatch(Table(), sent, nullptr);
    EXPECT_EQ(in.kind, PackageKind::Request);
    EXPECT_EQ(in.entry->name, "ping");
    EXPECT_EQ(in.session, 9);
    EXPECT_EQ(As<CodecTest::ping::request>(in)->n(), 41);

    CodecTest::ping::response resp;
    resp.SetN(42);
    const std::vector<std::uint8_t> reply = EncodeResponse(*in.session, &resp);
    const Package out = client.Dispatch(reply);
    EXPECT_EQ(out.kind, PackageKind::Response);
    EXPECT_EQ(out.entry->tag, CodecTestProtocol::ping::Tag);
    EXPECT_EQ(As<CodecTest::ping::response>(out)->n(), 42);
    EXPECT_EQ(client.PendingSessions(), 0u);

    // The session was answered: a second reply to it has nobody waiting.
    EXPECT_THROW(client.Dispatch(reply), RpcError);
}

TEST(Rpc, PushOfARecordBodyAndHeaderOnlyReply) {
    CodecTest::Person p;
    p.SetName("Zed");
    const Package push =
        Dispatch(Table(), EncodeRequest(Table(), CodecTestProtocol::notify::Tag, &p, std::nullopt), nullptr);
    EXPECT_FALSE(push.session);
    EXPECT_EQ(As<CodecTest::Person>(push)->name(), "Zed");

    RpcClient client(Table());
    client.Request(CodecTestProtocol::bare::Tag, nullptr, 1);
    const Package reply = client.Dispatch(EncodeResponse(1, nullptr));
    EXPECT_EQ(reply.entry->name, "bare");
    ASSERT_TRUE(reply.body);  // the empty response body, from the padding after the header
    EXPECT_EQ(reply.body->Errno(), 0);
}

TEST(Rpc, FaultsAreReported) {
    CodecTest::ping::request req;
    EXPECT_THROW(EncodeRequest(Table(), 77, nullptr, std::nullopt), RpcError);  // no such entry
    EXPECT_THROW(EncodeRequest(Table(), 2, nullptr, 1), RpcError);              // notify awaits no reply
    EXPECT_THROW(EncodeRequest(Table(), 3, &req, 1), RpcError);                 // bare has no request body
    EXPECT_THROW(Dispatch(Table(), EncodePackage({77, std::nullopt}, nullptr), nullptr), RpcError);
    EXPECT_THROW(Dispatch(Table(), EncodePackage({}, nullptr), nullptr),
                 RpcError);  // neither type nor session
    EXPECT_THROW(Dispatch(Table(), EncodeResponse(5, nullptr), nullptr), RpcError);  // no session table
    EXPECT_THROW(Dispatch(Table(), Hex("ff 00 01"), nullptr), CodecError);           // bad packing

    RpcClient client(Table());
    client.Request(1, &req, 3);
    client.ForgetSessions();
    EXPECT_THROW(client.Dispatch(EncodeResponse(3, nullptr)), RpcError);
}

TEST(Rpc, ClientIsSharedBetweenTheCallerAndTheSocketThread) {
    RpcClient client(Table());
    constexpr int kRequests = 500;
    std::vector<std::vector<std::uint8_t>> replies(kRequests);
    CodecTest::ping::response resp;
    for (int i = 0; i < kRequests; ++i) {
        resp.SetN(i);
        replies[i] = EncodeResponse(i, &resp);
    }
    std::atomic<int> sent{0};
    std::thread caller([&] {
        CodecTest::ping::request req;
        for (int i = 0; i < kRequests; ++i) {
            client.Request(1, &req, i);
            sent.store(i + 1, std::memory_order_release);
        }
    });
    int matched = 0;
    for (int i = 0; i < kRequests; ++i) {
        while (sent.load(std::memory_order_acquire) <= i) {
            std::this_thread::yield();
        }
        const Package p = client.Dispatch(replies[i]);
        matched += std::dynamic_pointer_cast<CodecTest::ping::response>(p.body)->n() == i;
    }
    caller.join();
    EXPECT_EQ(matched, kRequests);
    EXPECT_EQ(client.PendingSessions(), 0u);
}
