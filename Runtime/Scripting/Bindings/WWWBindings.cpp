// The engine side of KolviEngine.WWW: downloads through the installed connection layer, plain or
// through the download cache, each held by its script object until it is disposed.
#include <cstring>

#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/BundleDownloadOperations.h"
#include "Runtime/Serialize/Bundles/WWWCached.h"

namespace
{
// The script object that is to hold a new download, checked before the download is made, so
// that a missing one raises without leaving a download nobody holds.
KolviEngine::WWW& DownloadHolder(KolviEngine::WWW* self)
{
    if (!self)
        RaiseNullReferenceException("%s", "WWW class has already been disposed.");
    return *self;
}

void StoreDownload(KolviEngine::WWW& holder, WWW* download)
{
    holder.m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(download));
}

Hash128 ToEngineHash(const KolviEngine::Hash128& hash)
{
    Hash128 engineHash;
    static_assert(sizeof engineHash == sizeof hash, "the script's words are the engine's sixteen bytes");
    std::memcpy(static_cast<void*>(&engineHash), &hash, sizeof engineHash);
    return engineHash;
}
} // namespace

void ICALL_WWW_InitWWW(KolviEngine::WWW* self, sr::String* url, sr::Array<uint8_t>* postData,
                       sr::Array<sr::Ref<sr::String>>* headerPairs)
{
    KolviEngine::WWW& holder = DownloadHolder(self);
    const void* body = postData && postData->Length() ? &(*postData)[0] : nullptr;
    const size_t bodyLength = postData ? postData->Length() : 0;
    StoreDownload(holder, CreateWWW(ToEngineString(url).c_str(), body, bodyLength, HeadersOfPairs(headerPairs), 0,
                                  Hash128(), 0));
}

void ICALL_WWW_INTERNAL_CALL_WWW(KolviEngine::WWW* self, sr::String* url, KolviEngine::Hash128* version, uint32_t crc)
{
    KolviEngine::WWW& holder = DownloadHolder(self);
    StoreDownload(holder, new WWWCached(ToEngineString(url).c_str(), ToEngineHash(*version), crc));
}

void ICALL_WWW_DestroyWWW(KolviEngine::WWW* self, bool cancel)
{
    WWW* download = BlockOfHandle<WWW>(self);
    if (!download)
        return;
    self->m_Ptr = sr::IntPtr{};
    if (cancel)
        download->Cancel();
    download->Release();
}

sr::String* ICALL_WWW_get_responseHeadersString(KolviEngine::WWW* self)
{
    return ToScriptString(RequireDownload(self).GetResponseHeaders());
}

sr::String* ICALL_WWW_get_error(KolviEngine::WWW* self)
{
    const std::string error = RequireDownload(self).GetError();
    return error.empty() ? nullptr : ToScriptString(error);
}

bool ICALL_WWW_get_isDone(KolviEngine::WWW* self)
{
    return RequireDownload(self).IsDone();
}

float ICALL_WWW_get_progress(KolviEngine::WWW* self)
{
    return RequireDownload(self).GetProgress();
}

KolviEngine::Object* ICALL_WWW_get_assetBundle(KolviEngine::WWW* self)
{
    return ToScriptObject(GetWWWAssetBundle(RequireDownload(self)));
}
