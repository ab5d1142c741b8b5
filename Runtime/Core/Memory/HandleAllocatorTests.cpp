#include "Runtime/Core/Memory/HandleAllocator.h"

#include <gtest/gtest.h>

TEST(HandleAllocator, FirstHandlesHaveVersionOneAndReuseRaisesTheVersion)
{
    HandleAllocator handles(kMemGfxDevice);
    EXPECT_EQ(handles.Allocate(), 0x01000001u);
    EXPECT_EQ(handles.Allocate(), 0x01000002u);
    handles.Free(1);
    EXPECT_EQ(handles.Allocate(), 0x02000001u);
    EXPECT_FALSE(handles.IsValid(0x01000001u));
    EXPECT_TRUE(handles.IsValid(0x02000001u));
    EXPECT_TRUE(handles.IsValid(0x01000002u));
}

TEST(HandleAllocator, FreeTakesAWholeHandle)
{
    HandleAllocator handles(kMemGfxDevice);
    const uint32_t handle = handles.Allocate();
    handles.Free(handle);
    EXPECT_FALSE(handles.IsValid(handle));
    EXPECT_EQ(handles.AllocateIndex(), 1u);
}

TEST(HandleAllocator, ZeroAndUnknownHandlesAreInvalid)
{
    HandleAllocator handles(kMemGfxDevice);
    EXPECT_FALSE(handles.IsValid(0));
    EXPECT_FALSE(handles.IsValid(0x00FFFFFF));
    EXPECT_FALSE(handles.IsValid(0x01000005));
    handles.Free(0);
    handles.Free(5); // never handed out: ignored
    EXPECT_EQ(handles.Allocate(), 0x01000001u);
    EXPECT_EQ(handles.Allocate(), 0x01000002u);
}

TEST(HandleAllocator, VersionWrapsFrom255ToZero)
{
    HandleAllocator handles(kMemGfxDevice);
    uint32_t handle = 0;
    for (int round = 0; round < 255; ++round)
    {
        handle = handles.Allocate();
        handles.Free(handle);
    }
    EXPECT_EQ(handle, 0xFF000001u);
    EXPECT_EQ(handles.Allocate(), 0x00000001u);
    EXPECT_TRUE(handles.IsValid(1));
    handles.Free(1);
    EXPECT_EQ(handles.Allocate(), 0x01000001u);
}

TEST(HandleAllocator, FreeAllReturnsIndicesInReverseWithRaisedVersions)
{
    HandleAllocator handles(kMemGfxDevice);
    for (int i = 0; i < 3; ++i)
        handles.Allocate();
    handles.FreeAll();
    EXPECT_EQ(handles.Allocate(), 0x02000003u);
    EXPECT_EQ(handles.Allocate(), 0x02000002u);
    EXPECT_EQ(handles.Allocate(), 0x02000001u);
    EXPECT_EQ(handles.Allocate(), 0x01000004u);
}
