/*
 * Checks that a retained object survives its first Release and dies at the second, counting
 * destructor runs because a freed object cannot be asked.
 */
#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <gtest/gtest.h>

namespace
{
int g_Destroyed = 0;

class Shared : public ThreadSharedObject
{
protected:
    ~Shared() override { ++g_Destroyed; }
};
} // namespace

TEST(ThreadSharedObject, LastReleaseDestroysTheObject)
{
    g_Destroyed = 0;
    Shared* shared = KV_NEW(Shared, kMemFile);
    EXPECT_EQ(1, shared->GetRefCount());
    shared->Retain();
    shared->Release(kMemFile);
    EXPECT_EQ(0, g_Destroyed);
    EXPECT_EQ(1, shared->GetRefCount());
    shared->Release(kMemFile);
    EXPECT_EQ(1, g_Destroyed);
}
