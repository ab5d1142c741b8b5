#pragma once
// Test support of the bundle loads: bundle archives built in code (a serialized file with an
// AssetBundle at local identifier 1 and text assets after it, packed as the archive's first node
// by the content writer), and a fixture with the class system, the file system, the persistent
// manager and the loading queue, which unloads every bundle a test leaves loaded.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Content/ArchivePacking.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Files/Bundles/BackgroundWorkers.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/AssetBundleChecks.h"
#include "Runtime/Serialize/Bundles/AssetBundleLoadOperations.h"
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"
#include "Testing/ObjectModelEnvironment.h"

struct TestBundleAsset
{
    std::string path;
    int64_t pathID;
    std::string text;
};

struct TestBundleDescription
{
    std::string nodeName = "CAB-1a2b";
    std::string bundleName;
    std::vector<TestBundleAsset> assets = {{"assets/ui/icon.png", 2, "icon pixels"}};
    std::vector<std::string> dependencies;
    bool streamedScenes = false;
    bool withBundleObject = true;
    uint32_t runtimeCompatibility = 1;
    bool typeTrees = true;
    // By type identifier; a negative one adds a script type to the file.
    std::map<int32_t, ContentTypeHashes> typeHashes;
};

// The serialized file of the bundle: the AssetBundle at local identifier 1, then the assets.
inline std::vector<uint8_t> MakeTestBundleFile(const TestBundleDescription& description)
{
    SerializedFileLayout layout;
    layout.typeTrees = description.typeTrees;
    SerializedFileWriter writer(layout);
    TestFileMapper mapper;
    std::vector<TextAsset*> texts;
    AssetBundle* bundle = CreateObject<AssetBundle>(kMemBaseObject);
    for (const TestBundleAsset& asset : description.assets)
    {
        TextAsset* text = CreateObject<TextAsset>(kMemBaseObject);
        text->SetName(RemoveExtension(LastPathComponent(asset.path)).c_str());
        text->SetScript(asset.text);
        mapper.Add(text->GetInstanceID(), asset.pathID);
        const int32_t preloadIndex = int32_t(bundle->m_PreloadTable.size());
        bundle->m_PreloadTable.push_back(PPtr<Object>(text->GetInstanceID()));
        bundle->m_Container.emplace(asset.path, AssetInfo{preloadIndex, 1, PPtr<Object>(text->GetInstanceID())});
        texts.push_back(text);
    }
    bundle->m_RuntimeCompatibility = description.runtimeCompatibility;
    bundle->m_AssetBundleName.Assign(description.bundleName, kMemString);
    for (const std::string& dependency : description.dependencies)
        bundle->m_Dependencies.emplace_back().Assign(dependency, kMemString);
    bundle->m_IsStreamedSceneAssetBundle = description.streamedScenes;
    bundle->RebuildLookups();
    mapper.Add(bundle->GetInstanceID(), 1);

    if (description.withBundleObject)
    {
        writer.AddType(AssetBundle::kClassID, MakeTypeTree(*bundle));
        writer.AddObject({1, AssetBundle::kClassID, AssetBundle::kClassID, -1,
                          WriteObjectData(*bundle, kTransferFileIdentifiers, &mapper)});
    }
    if (!texts.empty())
        writer.AddType(TextAsset::kClassID, MakeTypeTree(*texts.front()));
    for (size_t i = 0; i < texts.size(); ++i)
        writer.AddObject({description.assets[i].pathID, TextAsset::kClassID, TextAsset::kClassID, -1,
                          WriteObjectData(*texts[i], kTransferFileIdentifiers, &mapper)});
    for (const auto& [typeID, hashes] : description.typeHashes)
    {
        if (typeID < 0)
            writer.AddType(typeID, TypeTree(kMemTypeTree));
        writer.SetTypeHashes(typeID, hashes);
    }
    for (TextAsset* text : texts)
        Object::DestroySingle(text);
    Object::DestroySingle(bundle);
    return writer.Write();
}

// Joins the background workers, so that every job scheduled so far has run.
inline void FinishBundleBackgroundJobs()
{
    GetBackgroundWorkers().Stop();
    GetBackgroundWorkers().Start();
}

// Starts a memory load and runs it to the end: the background job, then the loading queue
// until the operation is integrated. The caller releases the operation.
inline AssetBundleLoadFromMemoryAsyncOperation* RunAssetBundleLoadFromMemory(const Bytes& bytes, uint32_t crc = 0,
                                                                             bool checks = true)
{
    auto* operation = new AssetBundleLoadFromMemoryAsyncOperation();
    operation->SetExpectedCRC(crc);
    if (!checks)
        operation->DisableCompatibilityChecks();
    operation->BeginLoadFromMemory(bytes.data(), bytes.size());
    FinishBundleBackgroundJobs();
    while (!operation->IsDone())
        GetPreloadManager().UpdatePreloading();
    return operation;
}

class AssetBundleLoadTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_PreviousLibrary = GetLibraryFolderPath();
        SetLibraryFolderPath(PathOf("Library"));
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        AssetBundle::RegisterClass(*GetClassRegistry());
        AssetBundleManifest::RegisterClass(*GetClassRegistry());
        RegisterSerializeAssetClasses(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        CreatePersistentManager();
        // Loads take the compression option from the download cache; its index is read on a
        // thread of its own, which must be done before the test's file system goes away.
        GetCachingManager().GetCurrentCache().WaitForIndex();
        GetPreloadManager().SetSleepFunction([](double) { std::this_thread::yield(); });
    }
    void TearDown() override
    {
        ReleaseOperations();
        UnloadAllAssetBundles();
        DestroyPreloadManager();
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        CleanupClassSystem();
        SetRuntimeTypeHashes({});
        SetLibraryFolderPath(m_PreviousLibrary);
        FileSystemTest::TearDown();
    }

    // The bytes of a bundle archive made from the description: its serialized file as the
    // archive's only node.
    Bytes MakeBundleArchive(const TestBundleDescription& description)
    {
        const std::vector<uint8_t> file = MakeTestBundleFile(description);
        m_DataCRC = ComputeCRC32(file.data(), file.size());
        const std::string archive = PathOf("bundle-" + std::to_string(m_ArchiveCount++) + ".kolvi");
        EXPECT_TRUE(PackArchive(archive.c_str(), {{description.nodeName, file}}, m_PackOptions));
        return ReadDiskFile(archive);
    }

    AssetBundleLoadFromMemoryAsyncOperation* LoadFromMemory(const Bytes& bytes, uint32_t crc = 0, bool checks = true)
    {
        AssetBundleLoadFromMemoryAsyncOperation* operation = RunAssetBundleLoadFromMemory(bytes, crc, checks);
        m_Operations.push_back(operation);
        return operation;
    }

    static void FinishBackgroundJobs() { FinishBundleBackgroundJobs(); }

    static AssetBundle* BundleOf(const AssetBundleLoadFromAsyncOperation& operation)
    {
        return dynamic_cast<AssetBundle*>(InstanceIDToObject(operation.GetAssetBundleInstanceID(), kInstanceIDLookupLocked));
    }

    void ReleaseOperations()
    {
        for (AssetBundleLoadFromAsyncOperation* operation : m_Operations)
            operation->Release();
        m_Operations.clear();
    }

    std::string m_PreviousLibrary;
    int m_ArchiveCount = 0;
    ArchivePackOptions m_PackOptions;
    // The CRC-32 of the last archive's data.
    uint32_t m_DataCRC = 0;
    std::vector<AssetBundleLoadFromAsyncOperation*> m_Operations;
};
