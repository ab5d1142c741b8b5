// The script side of background operations, asset bundles, text assets and downloads: wrappers
// of their internal calls, the argument checks of the asset loads and the finalisers that give
// the engine's objects back.
//
// AsyncOperation (the engine's operation its first field, released by its finaliser) with
// AssetBundleCreateRequest, AssetBundleRequest and ResourceRequest (path and type; its asset is a
// fresh Resources.Load at every read), AssetBundle (the asset loads check a null name, an empty
// name, then a null type), AssetBundleManifest, TextAsset and WWW (the engine's download its first
// field; Dispose cancels and gives it back, the finaliser only gives it back; texture is a new
// texture of the downloaded bytes at each read).
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

constexpr const char* kAsyncOperationAssembly = "KolviEngine.dll";

KV_REFLECT(AsyncOperation, "KolviEngine", "AsyncOperation", kAsyncOperationAssembly)
{
    KV_F(m_Ptr).Private();
}
KV_REFLECT(AssetBundleCreateRequest, "KolviEngine", "AssetBundleCreateRequest", kAsyncOperationAssembly) {}
KV_REFLECT(AssetBundleRequest, "KolviEngine", "AssetBundleRequest", kAsyncOperationAssembly) {}
KV_REFLECT(ResourceRequest, "KolviEngine", "ResourceRequest", kAsyncOperationAssembly)
{
    KV_F(m_Path).Private();
    KV_F(m_Type).Private();
}
KV_REFLECT(AssetBundle, "KolviEngine", "AssetBundle", kAsyncOperationAssembly) {}
KV_REFLECT(AssetBundleManifest, "KolviEngine", "AssetBundleManifest", kAsyncOperationAssembly) {}
KV_REFLECT(TextAsset, "KolviEngine", "TextAsset", kAsyncOperationAssembly) {}
KV_REFLECT(WWW, "KolviEngine", "WWW", kAsyncOperationAssembly)
{
    KV_F(m_Ptr).Private();
}

// A destructor cannot pass an exception on, so one raised by the release (the engine side not
// registered) ends here, after the base finaliser's work has been done all the same.
AsyncOperation::~AsyncOperation()
{
    try
    {
        InternalCalls::AsyncOperation_InternalDestroy(this);
    }
    catch (const sr::ManagedException&)
    {
    }
}

bool AsyncOperation::get_isDone()
{
    return InternalCalls::AsyncOperation_get_isDone(this);
}

float AsyncOperation::get_progress()
{
    return InternalCalls::AsyncOperation_get_progress(this);
}

int32_t AsyncOperation::get_priority()
{
    return InternalCalls::AsyncOperation_get_priority(this);
}

void AsyncOperation::set_priority(int32_t priority)
{
    InternalCalls::AsyncOperation_set_priority(this, priority);
}

bool AsyncOperation::get_allowSceneActivation()
{
    return InternalCalls::AsyncOperation_get_allowSceneActivation(this);
}

void AsyncOperation::set_allowSceneActivation(bool allow)
{
    InternalCalls::AsyncOperation_set_allowSceneActivation(this, allow);
}

sr::Ref<Object> AssetBundleCreateRequest::get_assetBundle()
{
    return InternalCalls::AssetBundleCreateRequest_get_assetBundle(this);
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    InternalCalls::AssetBundleCreateRequest_DisableCompatibilityChecks(this);
}

sr::Ref<Object> AssetBundleRequest::get_asset()
{
    return InternalCalls::AssetBundleRequest_get_asset(this);
}

sr::Ref<sr::Array<sr::Ref<Object>>> AssetBundleRequest::get_allAssets()
{
    return InternalCalls::AssetBundleRequest_get_allAssets(this);
}

namespace {

// The name checks come before the type check.
void CheckAssetLoadArguments(sr::String* name, sr::Type* type)
{
    if (!name)
        sr::Throw<sr::NullReferenceException>("The name of the asset to load is null.");
    if (name->Length() == 0)
        sr::Throw<sr::ArgumentException>("The name of the asset to load is empty.");
    if (!type)
        sr::Throw<sr::NullReferenceException>("The type of the asset to load is null.");
}

} // namespace

sr::Ref<Object> AssetBundle::LoadAsset(sr::String* name, sr::Type* type)
{
    CheckAssetLoadArguments(name, type);
    return InternalCalls::AssetBundle_LoadAsset_Internal(this, name, type);
}

sr::Ref<AssetBundleRequest> AssetBundle::LoadAssetAsync(sr::String* name, sr::Type* type)
{
    CheckAssetLoadArguments(name, type);
    return InternalCalls::AssetBundle_LoadAssetAsync_Internal(this, name, type);
}

sr::Ref<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(sr::Array<uint8_t>* bytes, uint32_t crc)
{
    return InternalCalls::AssetBundle_LoadFromMemoryAsync(bytes, crc);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    InternalCalls::AssetBundle_Unload(this, unloadAllLoadedObjects);
}

sr::Ref<sr::Array<sr::Ref<sr::String>>> AssetBundleManifest::GetAllAssetBundlesWithVariant()
{
    return InternalCalls::AssetBundleManifest_GetAllAssetBundlesWithVariant(this);
}

Hash128 AssetBundleManifest::GetAssetBundleHash(sr::String* name)
{
    Hash128 hash;
    InternalCalls::AssetBundleManifest_INTERNAL_CALL_GetAssetBundleHash(this, name, &hash);
    return hash;
}

sr::Ref<sr::Array<sr::Ref<sr::String>>> AssetBundleManifest::GetAllDependencies(sr::String* name)
{
    return InternalCalls::AssetBundleManifest_GetAllDependencies(this, name);
}

sr::Ref<sr::String> TextAsset::get_text()
{
    return InternalCalls::TextAsset_get_text(this);
}

sr::Ref<KolviEngine::Object> ResourceRequest::get_asset()
{
    return Resources::Load(m_Path.Get(), m_Type.Get());
}

sr::String* TextAsset::ToString()
{
    return static_cast<sr::String*>(sr::Autorelease(get_text()));
}

sr::Ref<sr::Array<uint8_t>> TextAsset::get_bytes()
{
    return InternalCalls::TextAsset_get_bytes(this);
}

WWW::WWW(sr::String* url) : WWW(url, nullptr, nullptr) {}

WWW::WWW(sr::String* url, sr::Array<uint8_t>* postData, sr::Array<sr::Ref<sr::String>>* headers)
{
    InternalCalls::WWW_InitWWW(this, url, postData, headers);
}

WWW::WWW(sr::String* url, Hash128 version, uint32_t crc)
{
    InternalCalls::WWW_INTERNAL_CALL_WWW(this, url, &version, crc);
}

sr::Ref<WWW> WWW::LoadFromCacheOrFetch(sr::String* url, Hash128 version, uint32_t crc)
{
    return sr::New<WWW>(url, version, crc);
}

WWW::~WWW()
{
    try
    {
        InternalCalls::WWW_DestroyWWW(this, false);
    }
    catch (const sr::ManagedException&)
    {
    }
}

void WWW::Dispose()
{
    InternalCalls::WWW_DestroyWWW(this, true);
}

bool WWW::get_isDone()
{
    return InternalCalls::WWW_get_isDone(this);
}

float WWW::get_progress()
{
    return InternalCalls::WWW_get_progress(this);
}

sr::Ref<sr::String> WWW::get_error()
{
    return InternalCalls::WWW_get_error(this);
}

sr::Ref<sr::String> WWW::get_responseHeadersString()
{
    return InternalCalls::WWW_get_responseHeadersString(this);
}

sr::Ref<Object> WWW::get_assetBundle()
{
    return InternalCalls::WWW_get_assetBundle(this);
}

sr::Ref<Texture2D> WWW::get_texture()
{
    return InternalCalls::WWW_GetTexture(this, false);
}

} // namespace KolviEngine
