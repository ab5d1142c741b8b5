/*
 * Checks the common-string block and its hash table, then the sharing, counting and freeing of
 * RefCountedString, and finally the named objects and PPtr built on them. Many checks compare
 * addresses instead of characters, because the address tells whether a text was shared, copied or
 * taken from the common block. Others compare the allocation count of the strings' allocator
 * before and after.
 */
#include "Runtime/Core/Objects/RefCountedString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/CommonStringTable.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A name that is not in the block gives size_t(-1), which matches no expected offset, so the
// comparison fails instead of subtracting from null.
size_t OffsetOf(const char* name)
{
    const char* common = FindCommonString(name);
    return common ? size_t(common - kCommonStringsBlock) : size_t(-1);
}

// A concrete asset class for the named-object tests.
class TestAsset : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(TestAsset, NamedObject, 22, false)
public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~TestAsset() override = default;
};

// Handed to ObjectModelEnvironment by the tests that create a TestAsset.
void RegisterTestAsset(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TestAsset>(registry);
}
} // namespace

TEST(CommonStrings, TheBlockHoldsTheNamesAtTheirFileOffsets)
{
    struct Case
    {
        const char* name;
        size_t offset;
    };
    // Offsets count the terminators too: "Array" at 49 takes six bytes, so "Base" begins at 55.
    for (const Case& c : {Case{"AABB", 0}, Case{"Array", 49}, Case{"Base", 55}, Case{"data", 106}, Case{"int", 222},
                          Case{"size", 795}, Case{"string", 840}, Case{"vector", 981},
                          Case{"m_ScriptingClassIdentifier", 1015}})
        EXPECT_EQ(OffsetOf(c.name), c.offset) << c.name;
    EXPECT_EQ(kCommonStringsBlock[kCommonStringsBlockSize - 1], '\0');
    EXPECT_STREQ(GetCommonEmptyString(), "");
    // The start of a listed name is not a match; the whole text has to be equal.
    EXPECT_EQ(FindCommonString("Arra"), nullptr);
    EXPECT_EQ(FindCommonString("Vector5f"), nullptr);
}

TEST(CommonStrings, TheTableFindsEveryNameByItsHash)
{
    const CommonStringTable& table = GetCommonStringTable();
    size_t found = 0;
    // Names lie one after another, so the length plus the terminator leads to the next. The walk
    // stops at the empty string, which is therefore not part of the count.
    for (const char* name = kCommonStringsBlock; name < GetCommonEmptyString(); name += std::strlen(name) + 1)
    {
        // The copy lies at another address, so finding it proves that the lookup goes by text and
        // not by pointer.
        const std::string copy = name;
        EXPECT_EQ(FindCommonString(copy.c_str()), name) << copy;
        EXPECT_EQ(FindCommonString(name), name);
        ++found;
    }
    EXPECT_EQ(found, kCommonStringsCount);
    size_t entries = 0;
    for (uint32_t b = 0; b < CommonStringTable::kBucketCount; ++b)
    {
        const dynamic_array<CommonStringEntry>& bucket = table.GetBucket(b);
        // Equal capacity and size mean that a bucket holds no spare room.
        EXPECT_EQ(bucket.capacity(), bucket.size()) << b;
        for (const CommonStringEntry& entry : bucket)
            EXPECT_EQ(entry.hash % CommonStringTable::kBucketCount, b) << entry.text;
        entries += bucket.size();
    }
    EXPECT_EQ(entries, kCommonStringsCount);

    EXPECT_EQ(FindCommonString(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(FindCommonString(""), GetCommonEmptyString());
    // Lookup is case-sensitive: "m_Name" is a common string, this spelling is not.
    EXPECT_EQ(FindCommonString("m_name"), nullptr);
    // A character with its top bit set enters the hash sign-extended.
    EXPECT_EQ(HashCommonString("\xC3"), 0x0FFFFF33u);
    EXPECT_EQ(HashCommonString("A"), 0x41u);
}

TEST(RefCountedString, ACommonNameAllocatesNothingWhereverItsTextLies)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemString);
    ASSERT_NE(allocator, nullptr);
    const char* common = FindCommonString("m_Name");
    ASSERT_NE(common, nullptr);
    // Counted after the lookup above, so that making the table on first use cannot disturb the
    // comparison.
    const int32_t before = allocator->GetNumberOfAllocations();
    {
        const std::string elsewhere = "m_Name";
        RefCountedString name;
        name.Assign(elsewhere.c_str(), kMemString);
        RefCountedString literal;
        literal.Assign("m_Name", kMemString);
        EXPECT_EQ(name.c_str(), common);
        EXPECT_EQ(literal.c_str(), common);
        EXPECT_TRUE(IsCommonStringPointer(name.c_str()));
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
    }
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
}

TEST(RefCountedString, CopiesOfAHeapTextShareOneBlockUntilTheLastRelease)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemString);
    ASSERT_NE(allocator, nullptr);
    // The table and the slots made before counting: the global heap may share the strings'
    // allocator, and the first lookup makes the table.
    GetCommonStringTable();
    // Optionals let each string be destroyed at a chosen point, so the count can be checked
    // between the two releases.
    std::optional<RefCountedString> first, second;
    first.emplace();
    second.emplace();
    const int32_t before = allocator->GetNumberOfAllocations();
    first->Assign("Hall Root", kMemString);
    second->AssignShared(*first);
    EXPECT_EQ(second->c_str(), first->c_str());
    // Two strings but one new block: the second only raised the count in the header.
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1);
    EXPECT_EQ(second->GetReferenceCount(), 2u);
    first.reset();
    // Dropping the first string takes the count from 2 to 1, which must not free the block.
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1);
    EXPECT_STREQ(second->c_str(), "Hall Root");
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    second.reset();
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
}

TEST(RefCountedString, CommonTextIsSharedWithoutCounting)
{
    RefCountedString name;
    EXPECT_TRUE(name.IsCommon());
    EXPECT_STREQ(name.c_str(), "");

    std::string text = "Transform";
    name.Assign(text.c_str(), kMemString);
    EXPECT_TRUE(name.IsCommon());
    // The text came from a local std::string, yet the stored pointer is the one in the common
    // block.
    EXPECT_EQ(name.c_str(), FindCommonString("Transform"));
    EXPECT_EQ(name.GetReferenceCount(), 0u);

    RefCountedString copy(name);
    EXPECT_EQ(copy.c_str(), name.c_str());
    name.Clear();
    // Clearing goes back to the shared empty text, the same pointer a new string starts with.
    EXPECT_EQ(name.c_str(), GetCommonEmptyString());
}

TEST(RefCountedString, HeapTextIsCountedAndFreedUnderItsOwnLabel)
{
    RefCountedString first;
    first.Assign("Player Avatar", kMemTransform);
    EXPECT_FALSE(first.IsCommon());
    EXPECT_EQ(first.GetReferenceCount(), 1u);
    EXPECT_EQ(first.GetAllocationLabel(), kMemTransform);
    {
        RefCountedString second;
        second.AssignShared(first);
        EXPECT_EQ(second.c_str(), first.c_str());
        // Both strings read the same header, so the new reference shows through the first one too.
        EXPECT_EQ(first.GetReferenceCount(), 2u);
    }
    EXPECT_EQ(first.GetReferenceCount(), 1u);

    // Reassigning a string its own text keeps the text intact.
    first.Assign(first.c_str(), kMemString);
    EXPECT_STREQ(first.c_str(), "Player Avatar");
    // The label changed from kMemTransform, which shows that the text moved to a new block and did
    // not stay in the old one.
    EXPECT_EQ(first.GetAllocationLabel(), kMemString);
}

TEST(RefCountedString, ATextWithAllReferencesTakenIsCopiedInsteadOfOverflowing)
{
    RefCountedString original;
    original.Assign("Crowded", kMemString);
    // With the original this makes 65534 + 1 = 65535 references, exactly the limit of the 16-bit
    // count.
    std::vector<RefCountedString> sharers(RefCountedString::kMaxReferences - 1);
    for (RefCountedString& sharer : sharers)
        sharer.AssignShared(original);
    EXPECT_EQ(original.GetReferenceCount(), RefCountedString::kMaxReferences);

    RefCountedString oneMore;
    oneMore.AssignShared(original);
    // The 65536th reference would not fit in the count, so this string gets its own block, under
    // the label read from the full header.
    EXPECT_NE(oneMore.c_str(), original.c_str());
    EXPECT_STREQ(oneMore.c_str(), "Crowded");
    EXPECT_EQ(oneMore.GetAllocationLabel(), kMemString);
    // The private copy leaves the count of the full block as it was.
    EXPECT_EQ(original.GetReferenceCount(), RefCountedString::kMaxReferences);
}

TEST(NamedObject, SetNameKeepsTheCurrentTextAndUsesCommonStrings)
{
    ObjectModelEnvironment environment(&RegisterTestAsset);
    TestAsset* asset = CreateObject<TestAsset>(kMemTexture);
    EXPECT_STREQ(asset->GetName(), "");

    asset->SetName("Grass");
    const char* stored = asset->GetName();
    asset->SetName(std::string("Grass").c_str());
    // The second name comes from a different buffer with equal text, so SetName returns early and
    // the stored pointer stays the same.
    EXPECT_EQ(asset->GetName(), stored);

    asset->SetName("Texture2D");
    EXPECT_TRUE(IsCommonStringPointer(asset->GetName()));
    Object::DestroySingle(asset);
}

TEST(PPtr, DereferencesLiveObjectsOnlyAndNeverAsksTheLoaderForZero)
{
    ObjectModelEnvironment environment(&RegisterTestAsset);
    // The loader is a plain function pointer, so its lambda cannot capture a local; a static is
    // reachable without capture. It is reset below because it outlives one run of the test.
    static int s_LoaderCalls = 0;
    s_LoaderCalls = 0;
    SetPersistentObjectLoader([](int32_t) -> Object* {
        ++s_LoaderCalls;
        return nullptr;
    });
    TestAsset* asset = CreateObject<TestAsset>(kMemTexture);
    PPtr<TestAsset> reference(asset);
    EXPECT_EQ(reference.Dereference(), asset);
    // The cast is checked at run time, and a reference typed as a base class also accepts the
    // derived object.
    EXPECT_EQ(PPtr<EditorExtension>(asset->GetInstanceID()).Dereference(), asset);

    const int32_t identifier = asset->GetInstanceID();
    Object::DestroySingle(asset);
    EXPECT_EQ(PPtr<TestAsset>(identifier).Dereference(), nullptr);
    EXPECT_EQ(PPtr<TestAsset>().Dereference(), nullptr);
    // Neither the destroyed object's identifier nor 0 may reach the loader, which is asked only
    // about positive identifiers that are not live.
    EXPECT_EQ(s_LoaderCalls, 0);
    // 42 is positive and not live, so the loader is asked once, and its null answer becomes the
    // result.
    EXPECT_EQ(PPtr<TestAsset>(42).Dereference(), nullptr);
    EXPECT_EQ(s_LoaderCalls, 1);
    // The hook is global and would otherwise stay installed for whatever runs next.
    SetPersistentObjectLoader(nullptr);

    // A null ResolvedPPtr answers 0 itself instead of reading through its pointer.
    EXPECT_EQ(ResolvedPPtr<TestAsset>().GetInstanceID(), 0);
}
