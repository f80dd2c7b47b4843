/*
 * Runs the WebSocket client against a local test server and checks the events, states and close
 * codes that come out. Both sides report through callbacks that store what happened in a recorder
 * under a mutex and wake the test, which waits for a condition with a time limit. The fixture
 * starts a server for each test, and Open connects a client and waits until both ends have seen
 * the connection. A table test of URL parsing needs no server.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/websocket/WebSocketClient.h"

#include "WsServer.h"

using platform::websocket::CloseEvent;
using platform::websocket::Events;
using platform::websocket::ParseUrl;
using platform::websocket::ReadyState;
using platform::websocket::WebSocketClient;
using testserver::WsServer;

namespace {

// What the client's events saw, with bounded waits.
struct Recorder {
    std::mutex mutex;
    std::condition_variable cv;
    int opens = 0;
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::string> errors;
    std::vector<CloseEvent> closes;
    // Keeps the sequence of open, error and close across the separate lists, for tests where error
    // must come before close.
    std::vector<std::string> order;

    // The callbacks hold a pointer to this recorder, so it must outlive the client that uses them.
    Events MakeEvents() {
        Events e;
        e.onOpen = [this] {
            Note([&] {
                ++opens;
                order.push_back("open");
            });
        };
        e.onMessage = [this](std::vector<std::uint8_t> b) {
            Note([&] { messages.push_back(std::move(b)); });
        };
        e.onError = [this](const std::string& what) {
            Note([&] {
                errors.push_back(what);
                order.push_back("error");
            });
        };
        e.onClose = [this](const CloseEvent& c) {
            Note([&] {
                closes.push_back(c);
                order.push_back("close");
            });
        };
        return e;
    }
    // Runs f under the mutex and wakes the waiters after releasing it, so a woken test thread
    // doesn't run straight into a held lock.
    template <class F>
    void Note(F f) {
        {
            std::lock_guard lock(mutex);
            f();
        }
        cv.notify_all();
    }
    // Returns whether pred came true within ms. It is evaluated with the mutex held, so it may
    // read the fields directly but must not call Note, which would lock the same mutex again.
    template <class P>
    bool WaitFor(P pred, int ms = 5000) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
};

// The server's side of things.
struct ServerLog {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<WsServer::ConnId> opened;
    std::vector<std::vector<std::uint8_t>> received;
    int closed = 0;

    WsServer::Events MakeEvents() {
        WsServer::Events e;
        e.onOpen = [this](WsServer::ConnId id) { Note([&] { opened.push_back(id); }); };
        e.onMessage = [this](WsServer::ConnId, std::vector<std::uint8_t> b) {
            Note([&] { received.push_back(std::move(b)); });
        };
        e.onClose = [this](WsServer::ConnId) { Note([&] { ++closed; }); };
        return e;
    }
    template <class F>
    void Note(F f) {
        {
            std::lock_guard lock(mutex);
            f();
        }
        cv.notify_all();
    }
    template <class P>
    bool WaitFor(P pred, int ms = 5000) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
};

class WebSocketClientTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose the port, and Url() is built from the one the server got.
    void SetUp() override { ASSERT_TRUE(server.Start(0, serverLog.MakeEvents())); }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(server.Port()) + "/"; }

    // Connects a client and waits until both sides see the connection.
    void Open(WebSocketClient& client) {
        client.SetEvents(rec.MakeEvents());
        ASSERT_TRUE(client.ConnectAsync());
        // Waits for exactly one open, so this helper suits only the first connection recorded in a
        // test.
        ASSERT_TRUE(rec.WaitFor([&] { return rec.opens == 1; }));
        ASSERT_TRUE(serverLog.WaitFor([&] { return !serverLog.opened.empty(); }));
        EXPECT_EQ(client.State(), ReadyState::Open);
    }

    // The server's callbacks point into serverLog. Members are destroyed in reverse order, so
    // declaring the log first keeps it alive until the server is gone.
    ServerLog serverLog;
    WsServer server;
    Recorder rec;
};

TEST(WebSocketUrl, ParsesSchemesPortsAndPaths) {
    struct Case {
        const char* text;
        bool ok;
        bool secure;
        const char* host;
        const char* port;
        const char* target;
    };
    // Valid rows cover the default ports 80 and 443, the default target "/", a query kept in the
    // target, and IPv6 brackets removed from the host. Refused rows have another scheme, no host,
    // a port with letters, or a colon without a port.
    const Case cases[] = {
        {"ws://127.0.0.1:8889", true, false, "127.0.0.1", "8889", "/"},
        {"ws://example.test/lobby?x=1", true, false, "example.test", "80", "/lobby?x=1"},
        {"wss://example.test", true, true, "example.test", "443", "/"},
        {"ws://[::1]:9000/a", true, false, "::1", "9000", "/a"},
        {"http://example.test", false, false, "", "", ""},
        {"ws://", false, false, "", "", ""},
        {"ws://host:12ab", false, false, "", "", ""},
        {"ws://host:", false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = ParseUrl(c.text);
        ASSERT_EQ(url.has_value(), c.ok);
        // A refused URL has no value to look into, so the remaining checks would read an empty
        // optional.
        if (!c.ok)
            continue;
        EXPECT_EQ(url->secure, c.secure);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->target, c.target);
    }
}

TEST_F(WebSocketClientTest, BinaryMessagesTravelBothWaysWhole) {
    WebSocketClient client(Url());
    Open(client);

    // Zero bytes and 0xFF would show up any handling of the data as a C string or as text.
    const std::vector<std::uint8_t> up = {0x00, 0x01, 0xFF, 0x00, 0x7F};
    // 200000 bytes exceed 65535, the most a 16-bit frame length can describe, and must still reach
    // the server as one message.
    const std::vector<std::uint8_t> big(200000, 0xAB);
    ASSERT_TRUE(client.Send(up));
    ASSERT_TRUE(client.Send(big));
    ASSERT_TRUE(serverLog.WaitFor([&] { return serverLog.received.size() == 2; }));
    EXPECT_EQ(serverLog.received[0], up);
    EXPECT_EQ(serverLog.received[1], big);

    const std::vector<std::uint8_t> down = {0x10, 0x00, 0x20};
    ASSERT_TRUE(server.Send(serverLog.opened[0], down));
    ASSERT_TRUE(rec.WaitFor([&] { return rec.messages.size() == 1; }));
    EXPECT_EQ(rec.messages[0], down);
}

// The status a client asks for and the status that goes on the wire.
TEST_F(WebSocketClientTest, CloseSendsAStatusThatMayAppearOnTheWire) {
    // Pairs of requested and sent status. 1006 and 1015 are reserved for local reporting and may
    // not appear in a close frame, so 1000 goes out instead. 4001 lies in the range for private
    // use and passes unchanged.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {1000, 1000}, {1015, 1000}, {1006, 1000}, {4001, 4001}};
    for (const auto& [asked, sent] : cases) {
        SCOPED_TRACE(asked);
        // A fresh recorder lets each round count from zero. It is declared before the client, so
        // it is still there while the client is being destroyed.
        Recorder local;
        WebSocketClient client(Url());
        client.SetEvents(local.MakeEvents());
        ASSERT_TRUE(client.ConnectAsync());
        ASSERT_TRUE(local.WaitFor([&] { return local.opens == 1; }));
        client.CloseAsync(asked);
        ASSERT_TRUE(local.WaitFor([&] { return local.closes.size() == 1; }));
        EXPECT_TRUE(local.closes[0].wasClean);
        EXPECT_TRUE(local.errors.empty());
        EXPECT_EQ(client.State(), ReadyState::Closed);
        ASSERT_TRUE(serverLog.WaitFor([&] { return server.LastClientCloseCode() == sent; }));
    }
}

TEST_F(WebSocketClientTest, ServerCloseRaisesCloseWithTheServersStatus) {
    WebSocketClient client(Url());
    Open(client);
    server.Close(serverLog.opened[0], 1001);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closes.size() == 1; }));
    // The code comes from the server's close frame, and a completed close is clean and raises no
    // error event.
    EXPECT_EQ(rec.closes[0].code, 1001);
    EXPECT_TRUE(rec.closes[0].wasClean);
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_FALSE(client.Send({1, 2, 3}));
}

TEST_F(WebSocketClientTest, DroppedConnectionRaisesErrorThenClose) {
    WebSocketClient client(Url());
    Open(client);
    server.Drop(serverLog.opened[0]);
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closes.size() == 1; }));
    // 1006 never travels on the wire. It is the client's own report that the connection ended
    // without a close frame.
    EXPECT_EQ(rec.closes[0].code, 1006);
    EXPECT_FALSE(rec.closes[0].wasClean);
    ASSERT_EQ(rec.order, (std::vector<std::string>{"open", "error", "close"}));
}

TEST_F(WebSocketClientTest, RefusedConnectRaisesErrorAndSendIsRefused) {
    // Starting and stopping a server yields a port that was just free, so a connect to it is
    // refused.
    WsServer gone;
    ASSERT_TRUE(gone.Start(0, {}));
    const auto port = gone.Port();
    gone.Stop();

    WebSocketClient client("ws://127.0.0.1:" + std::to_string(port));
    client.SetEvents(rec.MakeEvents());
    EXPECT_FALSE(client.Send({1}));
    // True means only that the attempt has begun. The refusal arrives later through the events, as
    // an error followed by a close, without an open.
    ASSERT_TRUE(client.ConnectAsync());
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closes.size() == 1; }));
    EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "close"}));
    EXPECT_NE(rec.errors[0].find("connect"), std::string::npos);
    EXPECT_EQ(client.State(), ReadyState::Closed);
}

TEST_F(WebSocketClientTest, SameObjectConnectsAgainAndTheOldConnectionStaysQuiet) {
    WebSocketClient client(Url());
    Open(client);
    // A second connect while the first is open ends the first without its events.
    ASSERT_TRUE(client.ConnectAsync());
    ASSERT_TRUE(rec.WaitFor([&] { return rec.opens == 2; }));
    // The server sees two connections opened and one closed, so the first really ended, while the
    // client's recorder gets no close event for it.
    ASSERT_TRUE(serverLog.WaitFor([&] { return serverLog.opened.size() == 2 && serverLog.closed == 1; }));
    EXPECT_TRUE(rec.closes.empty());
    ASSERT_TRUE(client.Send({9}));
    ASSERT_TRUE(serverLog.WaitFor([&] { return serverLog.received.size() == 1; }));
}

// wss against a plain WebSocket server: the TLS step fails, reported like any other connect failure.
TEST_F(WebSocketClientTest, SecureSchemeFailsCleanlyAgainstAPlainServer) {
    WebSocketClient client("wss://127.0.0.1:" + std::to_string(server.Port()));
    client.SetEvents(rec.MakeEvents());
    // Shorter than the recorder's 5000 ms wait, so if the plain server leaves the TLS greeting
    // unanswered, the client's own timeout ends the attempt before the test gives up.
    client.SetConnectTimeoutMs(2000);
    ASSERT_TRUE(client.ConnectAsync());
    ASSERT_TRUE(rec.WaitFor([&] { return rec.closes.size() == 1; }));
    EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "close"}));
    EXPECT_NE(rec.errors[0].find("tls"), std::string::npos) << rec.errors[0];
    EXPECT_EQ(rec.opens, 0);
}

TEST_F(WebSocketClientTest, BadUrlDoesNotConnect) {
    WebSocketClient client("tcp://127.0.0.1:1");
    client.SetEvents(rec.MakeEvents());
    // An unsupported scheme is refused by the return value itself, so there is no event to wait
    // for.
    EXPECT_FALSE(client.ConnectAsync());
    EXPECT_EQ(client.State(), ReadyState::Closed);
}

}  // namespace
