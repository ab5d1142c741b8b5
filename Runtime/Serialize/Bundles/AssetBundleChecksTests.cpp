/*
 * Builds bundle archives in memory, loads them and compares the result, its message, the log and
 * what stays mounted or open. The fixture installs the hashes the program is said to have, so its
 * tests only choose the hashes, type trees and layout value that the archive stores. The last test
 * calls the layout check directly on an object it makes, and so sets up and cleans up the class
 * system itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/AssetBundleChecks.h"
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The quoted 'Memory' is the source name that a memory load passes to its base class.
constexpr const char* kClassesMessage = "The AssetBundle 'Memory' could not be loaded because it contains run-time "
                                        "classes of incompatible version. Rebuild the AssetBundle to fix this error.";
constexpr const char* kScriptsMessage = "The AssetBundle 'Memory' could not be loaded because it references scripts "
                                        "that are not compatible with the currently loaded ones. Rebuild the "
                                        "AssetBundle to fix this error.";
constexpr const char* kRuntimeMessage = "The AssetBundle 'Memory' could not be loaded because it is not compatible "
                                        "with this newer version of the Kolvi runtime. Rebuild the AssetBundle to fix "
                                        "this error.";

// Only the first byte of each hash is set, which is also the byte HashWithFirstByte writes, so
// HashesOf(1) matches a program hash of HashWithFirstByte(1).
ContentTypeHashes HashesOf(uint8_t typeByte, uint8_t scriptByte = 0)
{
    ContentTypeHashes hashes;
    hashes.typeHash[0] = typeByte;
    hashes.scriptID[0] = scriptByte;
    return hashes;
}

Hash128 HashWithFirstByte(uint8_t byte)
{
    Hash128 hash;
    std::memcpy(hash.u64, &byte, 1);
    return hash;
}

// What the running program says: class 142 and 49 with hash byte 1, script 7 with hash byte 2.
Hash128 ProgramClassHash(int32_t classID)
{
    return classID == AssetBundle::kClassID || classID == TextAsset::kClassID ? HashWithFirstByte(1) : Hash128();
}

// Script 7 is the only one known; an identifier such as 8 gets the all-zero hash, which stands for
// a missing entry.
Hash128 ProgramScriptHash(const Hash128& scriptID)
{
    return scriptID == HashWithFirstByte(7) ? HashWithFirstByte(2) : Hash128();
}

class AssetBundleChecksTest : public AssetBundleLoadTest
{
protected:
    void SetUp() override
    {
        AssetBundleLoadTest::SetUp();
        SetRuntimeTypeHashes({&ProgramClassHash, &ProgramScriptHash});
    }

    // A bundle without type trees whose files store these hashes.
    Bytes MakeBundleWithHashes(const std::map<int32_t, ContentTypeHashes>& hashes, uint32_t runtimeCompatibility = 1)
    {
        TestBundleDescription description;
        // With type trees in the files the stored hashes would not decide anything, and the
        // mismatch cases would load.
        description.typeTrees = false;
        description.typeHashes = hashes;
        description.runtimeCompatibility = runtimeCompatibility;
        return MakeBundleArchive(description);
    }
};
} // namespace

TEST_F(AssetBundleChecksTest, StoredTypeHashesAreComparedWithTheProgram)
{
    struct Case
    {
        const char* name;
        std::map<int32_t, ContentTypeHashes> hashes;
        const char* message;
    };
    const ContentTypeHashes matching = HashesOf(1);
    // The -1 entry is the script's: its second byte is the script identifier. In "unknown script"
    // the hash byte 2 would be right for script 7, but identifier 8 has no entry in the program,
    // so the load is refused all the same.
    const std::vector<Case> cases = {
        {"all match", {{142, matching}, {49, matching}, {-1, HashesOf(2, 7)}}, nullptr},
        {"one class differs", {{142, matching}, {49, HashesOf(9)}}, kClassesMessage},
        {"one script differs", {{142, matching}, {49, matching}, {-1, HashesOf(3, 7)}}, kScriptsMessage},
        {"unknown script", {{142, matching}, {49, matching}, {-1, HashesOf(2, 8)}}, kScriptsMessage},
        {"script and class differ: scripts first", {{142, HashesOf(5)}, {49, matching}, {-1, HashesOf(3, 7)}},
         kScriptsMessage},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        AssetBundleLoadFromMemoryAsyncOperation* operation = LoadFromMemory(MakeBundleWithHashes(c.hashes));
        if (!c.message)
        {
            EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNone) << c.name;
            AssetBundle* bundle = BundleOf(*operation);
            ASSERT_NE(bundle, nullptr) << c.name;
            // The cases share the same archive file names, so a bundle left loaded here would make
            // the next case end with "files already loaded".
            UnloadAssetBundle(*bundle, true);
            continue;
        }
        EXPECT_EQ(operation->GetResult(), kAssetBundleLoadIncompatible) << c.name;
        EXPECT_EQ(operation->GetResultMessage(), c.message) << c.name;
        // The check only fills in the message and the load records it; the one log entry comes
        // from the integration step.
        EXPECT_EQ(log.CountMessage(c.message), 1u) << c.name;
        // A refused load has to undo both of its steps, publishing the archive and opening its
        // files.
        EXPECT_FALSE(GetAssetBundleFileSystem().IsMounted()) << c.name;
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded("archive:/CAB-1a2b/CAB-1a2b")) << c.name;
    }
}

TEST_F(AssetBundleChecksTest, FilesWithTypeTreesPassWhateverTheirHashes)
{
    TestBundleDescription description;
    description.typeHashes = {{142, HashesOf(9)}, {49, HashesOf(9)}};
    EXPECT_NE(BundleOf(*LoadFromMemory(MakeBundleArchive(description))), nullptr);
}

TEST_F(AssetBundleChecksTest, DisabledChecksLoadMismatchedAndOldBundles)
{
    // Either check alone would refuse this bundle: class hash 9 differs from the program's 1, and
    // layout value 0 is the old one.
    const Bytes bytes = MakeBundleWithHashes({{142, HashesOf(9)}, {49, HashesOf(9)}}, 0);
    AssetBundle* bundle = BundleOf(*LoadFromMemory(bytes, 0, false));
    ASSERT_NE(bundle, nullptr);
    // A substitute bundle object would carry 0 here too; finding "icon" below shows that the
    // stored object was read.
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    EXPECT_NE(LoadAssetSync(*bundle, "icon", TextAsset::kClassID), nullptr);
}

// The default type trees let the files pass the first check, so the failure comes from the second
// one, when the bundle object already exists and owns the archive. Undoing the load then means
// unloading that bundle.
TEST_F(AssetBundleChecksTest, OldLayoutBundleIsUnloadedWithWhatWasLoaded)
{
    TestBundleDescription description;
    description.runtimeCompatibility = 0;
    description.bundleName = "old";
    LogCapture log;
    AssetBundleLoadFromMemoryAsyncOperation* operation = LoadFromMemory(MakeBundleArchive(description));
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadIncompatible);
    EXPECT_EQ(operation->GetResultMessage(), kRuntimeMessage);
    EXPECT_EQ(log.CountMessage(kRuntimeMessage), 1u);
    // The layout check runs before registration, so the name must never have become known.
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("old"), nullptr);
    dynamic_array<Object*> bundles(kMemTempAlloc);
    FindObjectsOfClass(AssetBundle::kClassID, bundles, false);
    EXPECT_TRUE(bundles.empty());
    EXPECT_FALSE(GetAssetBundleFileSystem().IsMounted());
}

TEST(AssetBundleRuntimeCheckTest, MessageIsClearedFirst)
{
    // Only the compatibility value is read, so a bundle made in place needs no environment.
    InitializeClassSystem();
    RegisterCoreClasses(*GetClassRegistry());
    AssetBundle::RegisterClass(*GetClassRegistry());
    // The classes must be registered and initialized before an object of one can be created.
    GetClassRegistry()->InitializeClasses();
    AssetBundle* bundle = CreateObject<AssetBundle>(kMemBaseObject);
    std::string message = "left over";
    // A newly created bundle carries the current layout value, so it passes without any setup.
    EXPECT_TRUE(CheckRuntimeCompatibility(*bundle, "x", message));
    EXPECT_TRUE(message.empty());
    bundle->m_RuntimeCompatibility = 0;
    EXPECT_FALSE(CheckRuntimeCompatibility(*bundle, "http://host/b", message));
    EXPECT_NE(message.find("'http://host/b'"), std::string::npos);
    Object::DestroySingle(bundle);
    CleanupClassSystem();
}
