#include "Runtime/Files/Downloads/UploadHandlerRaw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using Networking::kUploadReadFailed;
using Networking::NewUploadHandler;
using Networking::UploadHandlerRaw;

TEST(UploadHandlerRaw, AHandlerWithoutDataFailsItsReadAndCountsAsSent)
{
    const char body[] = "x";
    for (UploadHandlerRaw* handler :
         {NewUploadHandler<UploadHandlerRaw>(nullptr, 0), NewUploadHandler<UploadHandlerRaw>(nullptr, 5),
          NewUploadHandler<UploadHandlerRaw>(body, 0)})
    {
        char destination[4];
        EXPECT_EQ(handler->Read(destination, 1, sizeof(destination)), kUploadReadFailed);
        EXPECT_EQ(kUploadReadFailed, 0xFFFFFFFFu);
        EXPECT_EQ(handler->GetRemaining(), 0u);
        EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);
        EXPECT_EQ(handler->GetData(), nullptr);
        handler->Release();
    }
}

TEST(UploadHandlerRaw, ReadsHandOutTheCopiedBodyInPiecesUntilTheEnd)
{
    std::string body = "hello, world";
    UploadHandlerRaw* handler = NewUploadHandler<UploadHandlerRaw>(body.data(), body.size());
    // The handler keeps its own copy.
    body.assign(body.size(), '#');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(handler->GetData()) % 16, 0u);

    char piece[8] = {};
    EXPECT_EQ(handler->Read(piece, 2, 2), 4u);
    EXPECT_EQ(std::string(piece, 4), "hell");
    EXPECT_EQ(handler->GetPosition(), 4u);
    EXPECT_EQ(handler->GetRemaining(), 8u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 4.0f / 12.0f);

    EXPECT_EQ(handler->Read(piece, 1, sizeof(piece)), 8u);
    EXPECT_EQ(std::string(piece, 8), "o, world");
    EXPECT_EQ(handler->Read(piece, 1, sizeof(piece)), 0u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);

    handler->Rewind();
    EXPECT_EQ(handler->GetRemaining(), 12u);
    handler->Release();
}

TEST(UploadHandlerRaw, AnOverflowingElementCountReadsWhatIsLeft)
{
    const char body[] = "abc";
    UploadHandlerRaw* handler = NewUploadHandler<UploadHandlerRaw>(body, 3);
    char destination[3];
    EXPECT_EQ(handler->Read(destination, UINT64_MAX, 2), 3u);
    EXPECT_EQ(std::memcmp(destination, "abc", 3), 0);
    handler->Release();
}
} // namespace
