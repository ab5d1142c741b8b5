/*
 * Pins down how the buffer's capacity, and the progress derived from it, respond to announced
 * lengths and to blocks that arrive with or without one. Each test drives a single handler from
 * its own thread, through a handle that drops the only reference at the end of the scope.
 */
#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Networking::DownloadHandlerBuffer;
using Networking::NewDownloadHandler;

struct BufferHandle
{
    DownloadHandlerBuffer* handler = NewDownloadHandler<DownloadHandlerBuffer>();
    // The handler's destructor is protected, so the handle gives up its reference instead of
    // deleting; the count starts at 1, so this destroys the handler.
    ~BufferHandle() { handler->Release(); }
    DownloadHandlerBuffer* operator->() const { return handler; }
};

TEST(DownloadHandlerBuffer, ProgressIsHalfBeforeAnythingThenLengthOverTheAnnouncedTotal)
{
    BufferHandle buffer;
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.5f);
    buffer->ReceiveContentLength(8);
    // The reservation makes the capacity 8, so the 0.5 fallback gives way to 0 / 8.
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.0f);
    EXPECT_EQ(buffer->ReceiveData("abcd", 4), 4u);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.5f);
    EXPECT_EQ(buffer->GetCapacity(), 8u);
    EXPECT_EQ(buffer->GetReceived(), 4u);
    buffer->CompleteContent();
    EXPECT_TRUE(buffer->IsDone());
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 1.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetDataLength()), "abcd");
}

TEST(DownloadHandlerBuffer, WithoutAnAnnouncedLengthTheFirstBlockIsWholeAndLaterOnesDouble)
{
    BufferHandle buffer;
    buffer->ReceiveContentLength(0);
    buffer->ReceiveData("abc", 3);
    EXPECT_EQ(buffer->GetCapacity(), 3u);
    // The capacity equals the 3 bytes held, so the ratio is already 1.0 although the handler is
    // not done.
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 1.0f);
    buffer->ReceiveData("d", 1);
    EXPECT_EQ(buffer->GetCapacity(), 6u);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 4.0f / 6.0f);
    // A block larger than the doubled capacity grows to exactly what it needs.
    const std::vector<char> large(20, 'x');
    buffer->ReceiveData(large.data(), large.size());
    // 4 bytes held plus 20 need 24, more than the doubled capacity of 12.
    EXPECT_EQ(buffer->GetCapacity(), 24u);
    EXPECT_EQ(buffer->GetDataLength(), 24u);
}

TEST(DownloadHandlerBuffer, AnAnnouncedLengthNeverShrinksAndIsKeptInOneBlock)
{
    BufferHandle buffer;
    buffer->ReceiveContentLength(100);
    const uint8_t* block = nullptr;
    for (int i = 0; i < 10; ++i)
    {
        buffer->ReceiveContentLength(100);
        buffer->ReceiveData("0123456789", 10);
        if (i == 0)
            block = buffer->GetData();
        // A changed address would mean that an append or a repeated announcement had reallocated.
        // Ten blocks of 10 fill the 100 bytes exactly.
        EXPECT_EQ(buffer->GetData(), block);
    }
    buffer->ReceiveContentLength(10);
    EXPECT_EQ(buffer->GetCapacity(), 100u);
    EXPECT_EQ(buffer->GetDataLength(), 100u);
}

TEST(DownloadHandlerBuffer, AnAnnouncementBeyondTheReservationLimitReservesNothing)
{
    BufferHandle buffer;
    buffer->ReceiveContentLength(Networking::kMaxReservedContentLength + 1);
    EXPECT_EQ(buffer->GetCapacity(), 0u);
    EXPECT_EQ(buffer->ReceiveData("ab", 2), 2u);
    EXPECT_EQ(buffer->GetCapacity(), 2u);
}

TEST(DownloadHandlerBuffer, AnEmptyBlockIsTakenAsNothing)
{
    BufferHandle buffer;
    // A length of 0 returns before the pointer is used, so null is allowed here, and the capacity
    // stays 0.
    EXPECT_EQ(buffer->ReceiveData(nullptr, 0), 0u);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.5f);
}
} // namespace
