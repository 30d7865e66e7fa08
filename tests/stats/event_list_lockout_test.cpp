// Twenty refused queue requests use up the process's count for good: only a
// list submission that posts a list resets it, and with nothing queued none
// can. A program of its own, since the count cannot be reset afterwards.
#include <winsock2.h>  // before windows.h, for the adapter list

#include <gtest/gtest.h>

#include "base/text.h"
#include "stats/data_statistics_imp.h"
#include "stats/event_list.h"
#include "stats/result_codes.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

TEST(EventListLockout, TwentyRefusedRequestsRefuseEveryLaterRequestWithEighteen) {
    HttpTestServer server;
    server.SetReply(HttpReply::Answer(200, "{\"error\":0}"));
    testing_support::ScratchDir dir(L"lock");
    auto sections = stats_test::EventSections({server.Url("/e")});
    stats_test::Section list;
    list.name = L"SubmitEventDownloadSeveral";
    list.urls = {server.Url("/launchersubmit/eventListSubmit")};
    sections.push_back(list);
    ASSERT_TRUE(stats_test::WriteServerList(dir / L"Serverlist.ini", sections));

    CDataStatisticsImp service;
    service.SetServerListPath((dir / L"Serverlist.ini").c_str());
    const std::wstring complete = base::FromUtf8(stats_test::kCallerInfo);
    int flags = 0;
    ASSERT_EQ(stats::PendingEventCount(), 0);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(service.AddEventDownloadSeveral(L"1", L",\"GameID\":\"1\"", &flags), stats::kEventInputMissing) << i;
    }
    EXPECT_EQ(stats::PendingEventCount(), 20);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(service.AddEventDownloadSeveral(L"1", complete.c_str(), &flags), stats::kQueueFull);
        EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kNotDone);
    }
    CDataStatisticsImp other;
    other.SetServerListPath((dir / L"Serverlist.ini").c_str());
    EXPECT_EQ(other.AddEventDownloadSeveral("1", stats_test::kCallerInfo, &flags), stats::kQueueFull);
    EXPECT_EQ(other.SubmitEventDownloadSeveral(), stats::kNotDone);
    EXPECT_EQ(server.RequestCount(), 0u);
    // Single events are not held up by it.
    EXPECT_EQ(other.SubmitEventDownload(L"1", complete.c_str(), &flags), stats::kDone);
}

}  // namespace
