// A fuzzing driver for the serialized-file reader that builds with GCC: it opens a corpus of
// valid files of several layouts (current and older versions, both byte orders, with and
// without type trees, written by the content writer) and then a fixed number of deterministic
// mutations of them: flipped bits, cut files, and words set to values on the edges of the
// format in either byte order. Every input must open or be refused with a result code, and
// every object of an opened file is read; the sanitizer runs check that nothing reads out of
// bounds or allocates without limit.
#include <gtest/gtest.h>

#include <random>

#include "Content/ContentTestObjects.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int kMutationsPerInput = 300;
constexpr const char* kFuzzPath = "mem:/fuzz/input.assets";

std::vector<std::vector<uint8_t>> MakeCorpus(ContentTestObject& object)
{
    OldContentTestObject old;
    TypeTree oldTree;
    TypeTreeTransfer describe(oldTree, 0, &old, sizeof(old));
    describe.TransferRoot(old);
    const TypeTree currentTree = MakeTypeTree(object);
    std::vector<std::vector<uint8_t>> corpus;
    const struct
    {
        int32_t version;
        bool bigEndian;
        bool typeTrees;
    } layouts[] = {{15, false, true}, {15, true, true}, {14, false, false}, {11, false, true}, {9, true, true}, {8, false, true}};
    for (const auto& entry : layouts)
    {
        SerializedFileLayout layout;
        layout.version = entry.version;
        layout.bigEndian = entry.bigEndian;
        layout.typeTrees = entry.typeTrees;
        SerializedFileWriter writer(layout);
        writer.AddType(ContentTestObject::kClassID, entry.bigEndian ? currentTree : oldTree);
        // Big-endian files hold current-layout objects with zeroed fields; the others older ones.
        const std::vector<uint8_t> data = entry.bigEndian ? std::vector<uint8_t>(32, 0) : WriteRootToBytes(old);
        for (int64_t pathID : {1, 2, 5})
            writer.AddObject({pathID, ContentTestObject::kClassID, ContentTestObject::kClassID, -1, data});
        FileIdentifier external;
        external.pathName = "library/kolvi default resources";
        writer.AddExternal(external);
        corpus.push_back(writer.Write());
    }
    return corpus;
}

uint32_t EdgeValue(std::mt19937& random, size_t inputSize)
{
    const uint32_t values[] = {0, 1, 2, 3, 4, 8, 16, 50, 51, 5000, 5001, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000,
                               0xFFFFFFFF, uint32_t(inputSize), uint32_t(inputSize) + 1, uint32_t(inputSize) - 20};
    return values[random() % (sizeof(values) / sizeof(values[0]))];
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& input, std::mt19937& random)
{
    std::vector<uint8_t> mutated = input;
    switch (random() % 3)
    {
    case 0:
        for (int flips = 1 + int(random() % 3); flips > 0; --flips)
            mutated[random() % mutated.size()] ^= uint8_t(1u << (random() % 8));
        break;
    case 1:
        mutated.resize(random() % mutated.size());
        break;
    default:
    {
        const size_t position = random() % (mutated.size() - 3);
        const uint32_t value = EdgeValue(random, input.size());
        const bool bigEndian = random() % 2 == 0;
        for (size_t index = 0; index < 4; ++index)
            mutated[position + index] = uint8_t(value >> (bigEndian ? 24 - 8 * index : 8 * index));
        break;
    }
    }
    return mutated;
}

// Opens the input and reads every object it lists into a new ObjectType, which the check then
// uses; answers the open result.
template <class ObjectType, class Check>
int32_t Exercise(const std::vector<uint8_t>& input, Check check)
{
    WriteBytesToFile(input.data(), input.size(), kFuzzPath);
    SerializedFile file;
    const int32_t result = file.InitializeRead(kFuzzPath, {}, kSerializedFileBlockSize, 0);
    if (result == SerializedFile::kInitializeRead)
    {
        for (const ObjectInfo& info : file.GetObjects())
        {
            ObjectType* object = CreateObject<ObjectType>(kMemBaseObject);
            file.ReadObject(info.localIdentifier, kReadObjectForLoadingThread, true, nullptr, nullptr, *object);
            check(*object);
            Object::DestroySingle(object);
        }
    }
    return result;
}

int32_t Exercise(const std::vector<uint8_t>& input)
{
    return Exercise<ContentTestObject>(input, [](ContentTestObject&) {});
}

// Files holding a bundle object with a few entries, with and without type trees.
std::vector<std::vector<uint8_t>> MakeBundleCorpus()
{
    AssetBundle* bundle = CreateObject<AssetBundle>(kMemBaseObject);
    for (int32_t i = 0; i < 4; ++i)
        bundle->m_PreloadTable.push_back(PPtr<Object>(10 + i));
    bundle->m_Container.emplace("assets/ui/icon.png", AssetInfo{0, 2, PPtr<Object>(10)});
    bundle->m_Container.emplace("assets/ui/icon.prefab", AssetInfo{2, 2, PPtr<Object>(12)});
    bundle->m_Container.emplace("assets/x.txt", AssetInfo{1, 1, PPtr<Object>(11)});
    bundle->m_AssetBundleName.Assign("ui", kMemString);
    bundle->m_Dependencies.emplace_back().Assign("shared", kMemString);
    bundle->RebuildLookups();
    std::vector<std::vector<uint8_t>> corpus;
    for (bool typeTrees : {true, false})
    {
        SerializedFileLayout layout;
        layout.typeTrees = typeTrees;
        SerializedFileWriter writer(layout);
        writer.AddType(AssetBundle::kClassID, MakeTypeTree(*bundle));
        writer.AddObject({1, AssetBundle::kClassID, AssetBundle::kClassID, -1, WriteObjectData(*bundle)});
        corpus.push_back(writer.Write());
    }
    Object::DestroySingle(bundle);
    return corpus;
}

// Every lookup of a bundle read from mutated data stays inside its tables.
void QueryBundle(AssetBundle& bundle)
{
    std::vector<int32_t> preload;
    for (auto it = bundle.GetAll().first; it != bundle.GetAll().second; ++it)
        bundle.GetPreloadData(it->second.asset.GetInstanceID(), preload);
    for (const char* name : {"icon", "icon.png", "assets/x.txt", "ui/icon"})
    {
        const AssetBundle::Range range = bundle.GetPathRange(name);
        for (auto it = range.first; it != range.second; ++it)
            bundle.AppendPreloadRange(it->second, preload);
    }
}
} // namespace

using SerializedFileFuzzTest = ContentTest;

TEST_F(SerializedFileFuzzTest, CorpusAndMutationsNeverBreakTheReader)
{
    GetFileSystem().AcquireMemoryFileSystem();
    ASSERT_TRUE(CreateDirectory("mem:/fuzz"));
    ContentTestObject* object = CreateObject<ContentTestObject>(kMemBaseObject);
    const std::vector<std::vector<uint8_t>> corpus = MakeCorpus(*object);
    Object::DestroySingle(object);
    LogCapture quiet;
    for (const std::vector<uint8_t>& input : corpus)
        EXPECT_EQ(Exercise(input), SerializedFile::kInitializeRead) << "the corpus itself is valid";
    std::mt19937 random(20261215);
    for (const std::vector<uint8_t>& input : corpus)
    {
        for (int index = 0; index < kMutationsPerInput; ++index)
        {
            const int32_t result = Exercise(Mutate(input, random));
            EXPECT_TRUE(result >= -1 && result <= 1);
        }
    }
}

TEST_F(SerializedFileFuzzTest, MutatedBundleObjectsNeverBreakTheReaderOrTheLookups)
{
    AssetBundle::RegisterClass(*GetClassRegistry());
    GetClassRegistry()->InitializeClasses();
    GetFileSystem().AcquireMemoryFileSystem();
    ASSERT_TRUE(CreateDirectory("mem:/fuzz"));
    const std::vector<std::vector<uint8_t>> corpus = MakeBundleCorpus();
    LogCapture quiet;
    for (const std::vector<uint8_t>& input : corpus)
        EXPECT_EQ(Exercise<AssetBundle>(input, &QueryBundle), SerializedFile::kInitializeRead);
    std::mt19937 random(20261216);
    for (const std::vector<uint8_t>& input : corpus)
    {
        for (int index = 0; index < kMutationsPerInput; ++index)
        {
            const int32_t result = Exercise<AssetBundle>(Mutate(input, random), &QueryBundle);
            EXPECT_TRUE(result >= -1 && result <= 1);
        }
    }
}
