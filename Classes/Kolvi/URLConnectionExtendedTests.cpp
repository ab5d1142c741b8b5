/*
 * Sends three requests through a one-at-a-time queue and records what each completion handler
 * receives. Two go to a local HTTP peer that returns the requested body, the last to a port where
 * no connection is expected, so order, success and failure show up in one list.
 */
#include "Classes/Kolvi/URLConnectionExtended.h"

#include <gtest/gtest.h>

#include <mutex>

#include "Host/Http/Testing/HttpTestPeer.h"

TEST(URLConnectionExtendedTest, RequestsOnASerialQueueCompleteInTheOrderMadeAndAFailureCallsOnce)
{
    HttpTestPeer peer(KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH);
    ASSERT_NE(peer.Port(), 0);
    // Handlers run on a queue worker, so what they write is guarded. These variables are declared
    // outside the block to outlive the queue.
    std::mutex mutex;
    std::vector<std::string> completions;
    std::optional<http::URLError> failure;
    {
        http::OperationQueue serial("com.kolvi.TestSerialQueue", 1);
        for (const char* body : {"first", "second"})
            CustomSendAsynchronousRequest(http::URLRequest(peer.Url(std::string("/text?body=") + body)), serial,
                                          [&](const auto& response, const auto& data, const auto& error) {
                                              std::lock_guard<std::mutex> lock(mutex);
                                              EXPECT_EQ(response->statusCode, 200);
                                              EXPECT_FALSE(error);
                                              completions.emplace_back(data->begin(), data->end());
                                          });
        CustomSendAsynchronousRequest(http::URLRequest("http://127.0.0.1:1/"), serial,
                                      [&](const auto&, const auto& data, const auto& error) {
                                          std::lock_guard<std::mutex> lock(mutex);
                                          EXPECT_FALSE(data);
                                          failure = error;
                                          completions.push_back("failed");
                                      });
        // Sending returns at once; without this wait the results could be compared before the
        // handlers had stored them.
        serial.WaitUntilAllOperationsAreFinished();
    }
    EXPECT_EQ(completions, (std::vector<std::string>{"first", "second", "failed"}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, http::kURLErrorCannotConnectToHost);
}
