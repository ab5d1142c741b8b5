#include "Runtime/Core/Memory/WeakPtr.h"

#include <gtest/gtest.h>

namespace
{
// A target in the usual form: it owns the first reference of its record and clears it as it dies.
struct Target
{
    Target() : record(WeakPtr<Target>::SharedData::Create(this, kMemAudio)) {}
    ~Target()
    {
        record->Clear();
        record->Release();
    }
    WeakPtr<Target> MakeWeak() { return WeakPtr<Target>(record); }
    WeakPtr<Target>::SharedData* record;
};
} // namespace

TEST(WeakPtr, SeesItsTargetUntilTheTargetDies)
{
    WeakPtr<Target> weak;
    EXPECT_EQ(weak.Get(), nullptr);
    {
        Target target;
        weak = target.MakeWeak();
        EXPECT_EQ(weak.Get(), &target);
        EXPECT_EQ(target.record->GetRefCount(), 2);
        EXPECT_EQ(target.record->GetTargetPointer(), &target);
        EXPECT_EQ(target.record->GetMemoryLabel(), kMemAudio);
    }
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak);
}

TEST(WeakPtr, CopiesShareTheRecordAndTheLastReleaseFreesIt)
{
    Target target;
    {
        WeakPtr<Target> first = target.MakeWeak();
        WeakPtr<Target> second = first;
        WeakPtr<Target> third = std::move(second);
        EXPECT_EQ(second.Get(), nullptr);
        EXPECT_EQ(third.Get(), &target);
        EXPECT_EQ(target.record->GetRefCount(), 3);
    }
    EXPECT_EQ(target.record->GetRefCount(), 1);
}
