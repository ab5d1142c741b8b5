// The engine side of KolviEngine.AssetBundle, its two request classes and
// KolviEngine.AssetBundleManifest: loads of bundles from bytes and of their assets, and the
// manifest's names, hashes and dependencies.
#include <cstring>

#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingRoutines.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/AssetBundleLoadOperations.h"
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"

namespace
{
// A bundle that holds scenes has no assets to load.
AssetBundle& RequireAssetBundleOfAssets(KolviEngine::AssetBundle* self)
{
    // A null or destroyed bundle raises here, before the scene flag is read.
    AssetBundle& bundle = RequireEngineObject<AssetBundle>(self);
    if (bundle.m_IsStreamedSceneAssetBundle)
        RaiseInvalidOperationException("%s", "This method cannot be used on a streamed scene AssetBundle.");
    return bundle;
}

// The cast is unchecked. It relies on this request class being wrapped around a bundle load, as
// ICALL_AssetBundle_LoadFromMemoryAsync does; wrapping another kind of operation in it would break
// both request calls below.
AssetBundleLoadFromAsyncOperation& BundleLoadOf(KolviEngine::AssetBundleCreateRequest* self)
{
    return static_cast<AssetBundleLoadFromAsyncOperation&>(RequireAsyncOperation(self));
}

// Relies in the same way on ICALL_AssetBundle_LoadAssetAsync_Internal, which wraps an asset load
// in this request class.
AssetBundleLoadAssetOperation& AssetLoadOf(KolviEngine::AssetBundleRequest* self)
{
    return static_cast<AssetBundleLoadAssetOperation&>(RequireAsyncOperation(self));
}

// An ID that leads to no object gives null, since ToScriptObject answers null for null.
KolviEngine::Object* ObjectOfInstanceID(int32_t instanceID)
{
    return ToScriptObject(PPtr<Object>(instanceID).Dereference());
}
} // namespace

KolviEngine::AssetBundleCreateRequest* ICALL_AssetBundle_LoadFromMemoryAsync(sr::Array<uint8_t>* bytes, uint32_t crc)
{
    // A null array starts no operation and gives a null request, unlike an empty array, which is
    // passed on to the loader.
    if (!bytes)
        return nullptr;
    // An empty array has no element 0 whose address could be taken, so the loader gets a null
    // pointer with length 0.
    const void* start = bytes->Length() ? &(*bytes)[0] : nullptr;
    return WrapAsyncOperation<KolviEngine::AssetBundleCreateRequest>(
        LoadAssetBundleFromMemoryAsync(start, bytes->Length(), crc));
}

KolviEngine::Object* ICALL_AssetBundle_LoadAsset_Internal(KolviEngine::AssetBundle* self, sr::String* name,
                                                         sr::Type* type)
{
    AssetBundle& bundle = RequireAssetBundleOfAssets(self);
    // The bundle is checked first, so a bundle of scenes raises whatever the type is. A negative
    // class ID means no engine class was found for the type, and the answer is then null without a
    // search.
    const int32_t classID = EngineClassIDOfScriptType(type);
    return classID < 0 ? nullptr : ToScriptObject(LoadAssetSync(bundle, ToEngineString(name), classID));
}

KolviEngine::AssetBundleRequest* ICALL_AssetBundle_LoadAssetAsync_Internal(KolviEngine::AssetBundle* self,
                                                                          sr::String* name, sr::Type* type)
{
    AssetBundle& bundle = RequireAssetBundleOfAssets(self);
    const int32_t classID = EngineClassIDOfScriptType(type);
    // Without an engine class no load is started, so the script gets null and not a request that
    // finishes empty.
    if (classID < 0)
        return nullptr;
    return WrapAsyncOperation<KolviEngine::AssetBundleRequest>(LoadAssetAsync(bundle, ToEngineString(name), classID));
}

void ICALL_AssetBundle_Unload(KolviEngine::AssetBundle* self, bool unloadAllLoadedObjects)
{
    // Takes the bundle without the scene check, because a bundle of scenes must be unloadable too.
    UnloadAssetBundle(RequireEngineObject<AssetBundle>(self), unloadAllLoadedObjects);
}

KolviEngine::Object* ICALL_AssetBundleCreateRequest_get_assetBundle(KolviEngine::AssetBundleCreateRequest* self)
{
    // The operation gives the bundle's instance ID and not a pointer, so the object is looked up
    // anew at each read.
    return ObjectOfInstanceID(BundleLoadOf(self).GetAssetBundleInstanceID());
}

void ICALL_AssetBundleCreateRequest_DisableCompatibilityChecks(KolviEngine::AssetBundleCreateRequest* self)
{
    BundleLoadOf(self).DisableCompatibilityChecks();
}

KolviEngine::Object* ICALL_AssetBundleRequest_get_asset(KolviEngine::AssetBundleRequest* self)
{
    return ToScriptObject(AssetLoadOf(self).GetLoadedAsset());
}

sr::Array<sr::Ref<KolviEngine::Object>>* ICALL_AssetBundleRequest_get_allAssets(KolviEngine::AssetBundleRequest* self)
{
    std::vector<Object*> assets;
    AssetLoadOf(self).GetLoadedAssets(assets);
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Object>>> array = sr::Array<sr::Ref<KolviEngine::Object>>::New(assets.size());
    // The array has one slot per asset in the engine's order, and a null asset would leave a null
    // element. ToScriptObject reuses an existing twin, so repeated reads hand out the same
    // objects.
    for (size_t i = 0; i < assets.size(); ++i)
        (*array)[i] = ToScriptObject(assets[i]);
    // The caller gets a raw pointer, so the local reference is handed to the autorelease pool;
    // without that the array would be released on return.
    return sr::Autorelease(std::move(array));
}

sr::Array<sr::Ref<sr::String>>* ICALL_AssetBundleManifest_GetAllAssetBundlesWithVariant(
    KolviEngine::AssetBundleManifest* self)
{
    // The engine fills a plain vector first and the names are then copied into new script strings.
    // No names give an empty array, not null.
    std::vector<std::string> names;
    RequireEngineObject<AssetBundleManifest>(self).GetAllAssetBundlesWithVariant(names);
    return sr::Autorelease(ToScriptingStringArray(names));
}

void ICALL_AssetBundleManifest_INTERNAL_CALL_GetAssetBundleHash(KolviEngine::AssetBundleManifest* self,
                                                                sr::String* name, KolviEngine::Hash128* hash)
{
    const Hash128 found = RequireEngineObject<AssetBundleManifest>(self).GetAssetBundleHash(ToEngineString(name));
    // The engine's and the script's hash are separate types, so the value crosses as raw bytes.
    // The assertion stops the build if their sizes ever differ, since the copy would then overrun
    // or leave part of the script's hash unset.
    static_assert(sizeof found == sizeof *hash, "the script's words are the engine's sixteen bytes");
    std::memcpy(static_cast<void*>(hash), &found, sizeof found);
}

sr::Array<sr::Ref<sr::String>>* ICALL_AssetBundleManifest_GetAllDependencies(KolviEngine::AssetBundleManifest* self,
                                                                            sr::String* name)
{
    // A name the manifest does not know leaves this vector empty, so the script gets an array of
    // length 0.
    std::vector<std::string> names;
    RequireEngineObject<AssetBundleManifest>(self).GetAllDependencies(ToEngineString(name), names);
    return sr::Autorelease(ToScriptingStringArray(names));
}
