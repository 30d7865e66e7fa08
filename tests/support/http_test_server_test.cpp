// The loopback server's wait for what clients sent before it: clients that
// wrote their request, or part of it, and went away without waiting for
// the answer.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/http_test_server.h"

namespace {

using testing_support::HttpTestServer;
using testing_support::unique_socket;

constexpr char kWholeRequest[] = "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\ncode";
constexpr char kFirstHalf[] = "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len";
constexpr char kSecondHalf[] = "gth: 4\r\n\r\ncode";

// A client connected to the server; nothing sent yet.
unique_socket Connect(const HttpTestServer& server) {
    unique_socket client(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.Port());
    if (client && ::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) client.reset();
    return client;
}

bool Send(const unique_socket& client, const std::string& text) {
    return ::send(client.get(), text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
}

struct GoneClientsCase {
    const char* name;
    int clients;
    const char* sent;         // by each client before it closes
    size_t expectedRequests;  // recorded once the wait returns
};

class GoneClientsTest : public ::testing::TestWithParam<GoneClientsCase> {};

TEST_P(GoneClientsTest, AfterTheWaitEveryRequestTheyCompletedIsRecorded) {
    HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    for (int i = 0; i < GetParam().clients; ++i) {
        unique_socket client = Connect(server);
        ASSERT_TRUE(client);
        ASSERT_TRUE(Send(client, GetParam().sent));
    }  // each closes without reading the answer
    ASSERT_TRUE(server.WaitUntilEarlierConnectionsAreRead(30000));
    EXPECT_EQ(server.RequestCount(), GetParam().expectedRequests);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, GoneClientsTest,
    ::testing::Values(GoneClientsCase{"OneWholeRequest", 1, kWholeRequest, 1},
                      GoneClientsCase{"ManyWholeRequests", 20, kWholeRequest, 20},
                      GoneClientsCase{"ARequestCutShort", 1, kFirstHalf, 0},
                      GoneClientsCase{"NothingSent", 3, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpTestServerWaitTest, AClientStillSendingHoldsTheWaitUntilItsRequestIsWhole) {
    HttpTestServer server;
    unique_socket client = Connect(server);
    ASSERT_TRUE(client);
    ASSERT_TRUE(Send(client, kFirstHalf));
    EXPECT_FALSE(server.WaitUntilEarlierConnectionsAreRead(500));
    EXPECT_EQ(server.RequestCount(), 0u);
    ASSERT_TRUE(Send(client, kSecondHalf));
    ASSERT_TRUE(server.WaitUntilEarlierConnectionsAreRead(30000));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "code");
}

TEST(HttpTestServerWaitTest, WithNoClientTheWaitReturnsAtOnceAndRecordsNothing) {
    HttpTestServer server;
    EXPECT_TRUE(server.WaitUntilEarlierConnectionsAreRead(30000));
    EXPECT_EQ(server.RequestCount(), 0u);
}

}  // namespace
