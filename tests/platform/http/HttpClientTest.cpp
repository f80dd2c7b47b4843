// The HTTP client against the loopback HTTP server over real sockets.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/MainThreadDispatcher.h"
#include "platform/http/HttpClient.h"
#include "platform/http/UrlEncode.h"

#include "HttpServer.h"

using namespace std::chrono_literals;
using platform::http::HttpClient;
using platform::http::HttpRequest;
using platform::http::HttpResponse;
using testserver::HttpReply;
using testserver::HttpRequestSeen;
using testserver::HttpServer;

namespace {

// Sends one request and waits (bounded) for its reply on the worker thread.
HttpResponse SendAndWait(HttpClient& client, HttpRequest request) {
    // Shared with the callback, because after a time-out this function returns while the callback
    // may still run and needs a live promise. The pointer also makes the lambda copyable, which a
    // captured std::promise would not.
    auto promise = std::make_shared<std::promise<HttpResponse>>();
    auto future = promise->get_future();
    client.Send(std::move(request), [promise](const HttpResponse& reply) { promise->set_value(reply); });
    // ADD_FAILURE records the failure and carries on; an ASSERT macro cannot be used in a function
    // that returns a value. The caller then gets a default response.
    if (future.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "no reply within 10 s";
        return {};
    }
    return future.get();
}

// The default of 5 s is below the 10 s that SendAndWait allows, so the client's own time-out is
// reported first.
HttpRequest Get(std::string url, std::chrono::milliseconds timeout = 5000ms) {
    HttpRequest request;
    request.Url = std::move(url);
    request.Timeout = timeout;
    return request;
}

}  // namespace

TEST(HttpClientTest, GetAnswersStatusAndBodyAndItsQueryValuesArriveIntact) {
    // Filled by the server's handler and read only after the reply has arrived, when the handler
    // is done with them.
    std::string seenChannel, seenVersion;
    HttpServer server([&](const HttpRequestSeen& request) {
        if (request.path != "/update.php")
            return HttpReply{404, "text/plain", "no such page"};
        seenChannel = HttpServer::Field(request.query, "channel");
        seenVersion = HttpServer::Field(request.query, "version");
        return HttpReply{200, "application/json", R"({"ver":"ok"})"};
    });
    ASSERT_TRUE(server.Start());
    HttpClient client;

    // Left unencoded, the & in the channel would end the value at "QB 360" and start a separate
    // field x. The version adds a slash and bytes outside ASCII.
    const std::string query =
        platform::http::BuildQuery({{"channel", "QB 360&x=1"}, {"version", "1.0/测试"}});
    HttpResponse ok = SendAndWait(client, Get(server.BaseUrl() + "/update.php?" + query));
    EXPECT_EQ(ok.Status, 200);
    EXPECT_EQ(ok.Text, R"({"ver":"ok"})");
    EXPECT_EQ(seenChannel, "QB 360&x=1");
    EXPECT_EQ(seenVersion, "1.0/测试");

    // An HTTP error status is still a reply: the caller gets the real status and the body, not the
    // -1 used for failed transfers.
    HttpResponse missing = SendAndWait(client, Get(server.BaseUrl() + "/other"));
    EXPECT_EQ(missing.Status, 404);
    EXPECT_EQ(missing.Text, "no such page");
}

TEST(HttpClientTest, FormPostSendsEncodedFieldsWithTheFormContentType) {
    HttpRequestSeen seen;
    HttpServer server([&](const HttpRequestSeen& request) {
        seen = request;
        return HttpReply{200, "text/plain", "0"};
    });
    ASSERT_TRUE(server.Start());
    HttpClient client;
    HttpRequest request;
    request.method = HttpRequest::Method::PostForm;
    request.Url = server.BaseUrl() + "/quibbo/apple/verifyreceipt.php";
    // In form encoding a bare + reads as a space and a bare & ends the field, so this value
    // arrives whole only if both are escaped.
    request.Form = {{"uid", "10001"}, {"receipt", "ab+c/d==&e"}};
    HttpResponse reply = SendAndWait(client, request);
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Text, "0");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(HttpServer::Field(seen.body, "uid"), "10001");
    EXPECT_EQ(HttpServer::Field(seen.body, "receipt"), "ab+c/d==&e");
}

TEST(HttpClientTest, FailuresAnswerMinusOneWithTheErrorText) {
    // Replies after 3000 ms, far beyond the 200 ms time-out of the request sent to it.
    HttpServer slow([](const HttpRequestSeen&) { return HttpReply{200, "text/plain", "late", 3000}; });
    ASSERT_TRUE(slow.Start());
    HttpServer closed([](const HttpRequestSeen&) { return HttpReply{}; });
    ASSERT_TRUE(closed.Start());
    const std::string closedUrl = closed.BaseUrl() + "/x";
    // Leaves closedUrl pointing at a port with no listener.
    closed.Stop();
    HttpServer big([](const HttpRequestSeen&) {
        return HttpReply{200, "text/plain", std::string(5000, 'x')};
    });
    ASSERT_TRUE(big.Start());

    struct Case {
        const char* what;
        HttpRequest request;
    };
    HttpRequest tooLarge = Get(big.BaseUrl() + "/big");
    // The body is 5000 bytes, five times this limit, so the request must fail although the server
    // answers with 200.
    tooLarge.MaxReplyBytes = 1000;
    const Case cases[] = {
        {"time-out", Get(slow.BaseUrl() + "/slow", 200ms)},
        {"refused", Get(closedUrl)},
        {"reply too large", tooLarge},
        {"not http", Get("file:///etc/hostname")},
        {"not a URL", Get("::nothing::")},
    };
    HttpClient client;
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        HttpResponse reply = SendAndWait(client, c.request);
        EXPECT_EQ(reply.Status, -1) << c.what;
        EXPECT_FALSE(reply.Text.empty()) << c.what;
        // The bound lies below the slow server's 3000 ms, so the time-out case cannot pass by
        // waiting for the late reply.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << c.what;
    }
}

TEST(HttpClientTest, ASlowRequestDoesNotHoldUpAnother) {
    HttpServer server([](const HttpRequestSeen& request) {
        return request.path == "/slow" ? HttpReply{200, "text/plain", "slow", 1500}
                                       : HttpReply{200, "text/plain", "fast"};
    });
    ASSERT_TRUE(server.Start());
    HttpClient client;
    std::mutex lock;
    std::vector<std::string> order;
    std::promise<void> bothDone;
    // The lock keeps the order list whole if the two callbacks run on different threads. The size
    // reaches 2 just once, so the promise is set once; a second set_value would throw.
    auto record = [&](const HttpResponse& reply) {
        std::lock_guard guard(lock);
        order.push_back(reply.Text);
        if (order.size() == 2)
            bothDone.set_value();
    };
    // The slow request goes first, so "fast" can only finish ahead of it if the two overlap.
    client.Send(Get(server.BaseUrl() + "/slow"), record);
    client.Send(Get(server.BaseUrl() + "/fast"), record);
    ASSERT_EQ(bothDone.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
    // A request counts as in flight until its callback has returned.
    const auto until = std::chrono::steady_clock::now() + 5s;
    // The wait also keeps the test from ending while a callback still uses the lock and the list,
    // which are destroyed before the client.
    while (client.InFlight() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientTest, MainThreadRepliesRunOnlyWhenTheQueueIsDrained) {
    HttpServer server([](const HttpRequestSeen&) { return HttpReply{503, "text/plain", "busy"}; });
    ASSERT_TRUE(server.Start());
    platform::MainThreadDispatcher queue;
    HttpClient client;
    std::thread::id ranOn;
    HttpResponse got;
    client.SendToMainThread(
        Get(server.BaseUrl() + "/x"),
        [&](const HttpResponse& reply) {
            ranOn = std::this_thread::get_id();
            got = reply;
        },
        &queue);
    const auto until = std::chrono::steady_clock::now() + 10s;
    // The reply is queued from another thread, so the test polls until the item appears, without
    // draining it.
    while (queue.Pending() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(queue.Pending(), 1u);
    // A default HttpResponse starts with status -1, so this value shows that the callback has not
    // stored its reply yet.
    EXPECT_EQ(got.Status, -1);  // not yet run
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(got.Status, 503);
    EXPECT_EQ(got.Text, "busy");
}

TEST(HttpClientTest, ShutdownDropsRequestsInFlightAndAnswersLaterOnesAtOnce) {
    HttpServer server([](const HttpRequestSeen&) { return HttpReply{200, "text/plain", "late", 5000}; });
    ASSERT_TRUE(server.Start());
    HttpClient client;
    std::atomic<int> calls{0};
    client.Send(Get(server.BaseUrl() + "/x"), [&](const HttpResponse&) { ++calls; });
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Shutdown must meet a request that is really under way, so wait until the server has seen it.
    while (server.Requests().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    const auto start = std::chrono::steady_clock::now();
    client.Shutdown();
    // The server holds its reply for 5 s, so a shutdown that waited for it would exceed this
    // bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(client.InFlight(), 0u);

    HttpResponse after;
    // After Shutdown the callback runs before Send returns, which is why the result is read
    // without waiting.
    client.Send(Get(server.BaseUrl() + "/x"), [&](const HttpResponse& reply) { after = reply; });
    EXPECT_EQ(after.Status, -1);
    // The status alone proves little, since -1 is also the default; the text shows that the
    // callback ran.
    EXPECT_EQ(after.Text, "the HTTP client is shut down");
}

TEST(HttpClientTest, AThrowingCallbackDoesNotStopTheWorker) {
    HttpServer server([](const HttpRequestSeen&) { return HttpReply{200, "text/plain", "ok"}; });
    ASSERT_TRUE(server.Start());
    HttpClient client;
    // Nobody waits for this reply. The request after it gets a normal answer only if the client
    // outlives the exception.
    client.Send(Get(server.BaseUrl() + "/a"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
    EXPECT_EQ(SendAndWait(client, Get(server.BaseUrl() + "/b")).Status, 200);
}
