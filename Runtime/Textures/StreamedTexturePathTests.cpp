// The archive side of the streamed-file rule: a texture read from a bundle's archive may name
// only files of that archive. The local side is checked through loading, beside the uploads.
#include "Runtime/Textures/StreamedTexturePath.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamedTexturePath, AnArchivePathMustStayInsideTheTexturesOwnArchive)
{
    struct Case
    {
        const char* stored;
        const char* own;
        const char* resolved;
    };
    const Case cases[] = {
        {"archive:/CAB-1/CAB-1.resS", "archive:/CAB-1/CAB-1", "archive:/CAB-1/CAB-1.resS"},
        {"archive:/CAB-1/sub/../CAB-1.resS", "archive:/CAB-1/CAB-1", "archive:/CAB-1/CAB-1.resS"},
        {"archive:/CAB-1/../CAB-2/CAB-2.resS", "archive:/CAB-1/CAB-1", ""},
        {"archive:/CAB-2/CAB-2.resS", "archive:/CAB-1/CAB-1", ""},
        {"archive:/../etc/hostname", "archive:/CAB-1/CAB-1", ""},
        {"archive://etc/hostname", "archive:/CAB-1/CAB-1", ""},
        {"archive:/CAB-1", "archive:/CAB-1/CAB-1", ""},
        // A texture read from a local file has no archive to name.
        {"archive:/CAB-1/CAB-1.resS", "/data/level0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveStreamedTexturePath(c.stored, c.own), c.resolved) << c.stored << " from " << c.own;
}

} // namespace
