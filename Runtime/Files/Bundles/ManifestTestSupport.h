#pragma once
// Test support of the manifest: the process-wide class system with the manifest class, for one
// test, and manifests made in it that the fixture destroys.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"

class ManifestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        AssetBundleManifest::RegisterClass(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
    }
    void TearDown() override
    {
        for (AssetBundleManifest* manifest : m_Made)
            Object::DestroySingle(manifest);
        CleanupClassSystem();
    }

    AssetBundleManifest* Make()
    {
        m_Made.push_back(CreateObject<AssetBundleManifest>(kMemBaseObject));
        return m_Made.back();
    }

    static std::vector<std::string> DependenciesOf(const AssetBundleManifest& manifest, std::string_view name)
    {
        std::vector<std::string> out{"left over"};
        manifest.GetAllDependencies(name, out);
        return out;
    }

private:
    std::vector<AssetBundleManifest*> m_Made;
};
