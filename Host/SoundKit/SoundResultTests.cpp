/*
 * Pins the texts that callers quote, trailing spaces included, and checks the table's edges and
 * the uniqueness of its entries.
 */
#include "Host/SoundKit/SoundResult.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace soundkit {
namespace {

TEST(SoundResultTest, TheTextsCallersQuoteAreExactAndNumbersPastTheTableAreUnknown)
{
    EXPECT_STREQ(ResultText(kOk), "No errors.");
    EXPECT_STREQ(ResultText(kErrChannelAlloc), "Error trying to allocate a channel. ");
    EXPECT_STREQ(ResultText(kErrFormat), "Unsupported file or audio format. ");
    EXPECT_STREQ(ResultText(kErrOutputInit), "Error initializing output device. ");
    EXPECT_STREQ(ResultText(kErrInvalidParam), "An invalid parameter was given.");
    // The first number past the table and the first below it, one for each bound.
    EXPECT_STREQ(ResultText(Result(96)), "Unknown error.");
    EXPECT_STREQ(ResultText(Result(-1)), "Unknown error.");
    // A set drops duplicates, so two numbers sharing a text would leave it with fewer than 96
    // entries.
    std::set<std::string> texts;
    for (int32_t code = 0; code < kResultCount; ++code)
        texts.insert(ResultText(Result(code)));
    EXPECT_EQ(texts.size(), size_t(kResultCount)) << "one text a number";
    // No number inside the table may read like the fallback.
    EXPECT_EQ(texts.count("Unknown error."), 0u);
}

} // namespace
} // namespace soundkit
