/*
 * Builds the two records used while loading portraits and works out where a numbered picture
 * lives. FileName joins user id and face id into a name, which LocalPath then places under the
 * data folder and DownloadAddress puts into the address format. The path functions only build
 * strings and touch neither disk nor network.
 */
#include "Game/Core/Data/Portraits.h"

#include "Game/Core/Common/GameAssembly.h"

namespace GameCore
{
KV_REFLECT(PortraitEntry, kCoreNamespace, "PortraitEntry", kGameAssembly)
{
    KV_F(UserId);
    KV_F(Sprite);
}

KV_REFLECT(PendingPortrait, kCoreNamespace, "PendingPortrait", kGameAssembly)
{
    KV_F(DefaultFlag);
    KV_F(Callback);
}

sr::Ref<PortraitEntry> PortraitEntry::Create(int32_t userId, sr::Ref<KolviEngine::Sprite> sprite)
{
    sr::Ref<PortraitEntry> entry = sr::New<PortraitEntry>();
    entry->UserId = userId;
    entry->Sprite = std::move(sprite);
    return entry;
}

sr::Ref<PendingPortrait> PendingPortrait::Create(uint8_t defaultFlag, sr::Ref<PortraitCallback> callback)
{
    sr::Ref<PendingPortrait> pending = sr::New<PendingPortrait>();
    pending->DefaultFlag = defaultFlag;
    pending->Callback = std::move(callback);
    return pending;
}

namespace PortraitFiles
{
std::string FileName(int32_t userId, int32_t faceId)
{
    return std::to_string(userId) + kSeparator + std::to_string(faceId) + kExtension;
}

std::string LocalPath(const std::string& persistentDataPath, const std::string& fileName)
{
    // Without a data folder the path would start at the file system's root: nothing is kept.
    if (persistentDataPath.empty())
        return std::string();
    return persistentDataPath + "/" + kCacheFolder + "/" + fileName;
}

std::string DownloadAddress(const std::string& addressFormat, const std::string& fileName)
{
    const std::string mark = kFileNameMark;
    std::string address;
    size_t start = 0;
    // The search goes on behind each mark of the format, so inserted names are not searched again.
    // For "a{0}b" and "5_1.png" the loop adds "a5_1.png" and the return adds "b"; without a mark,
    // start stays 0 and the format comes back unchanged.
    for (size_t found = addressFormat.find(mark); found != std::string::npos;
         start = found + mark.size(), found = addressFormat.find(mark, start))
        address += addressFormat.substr(start, found - start) + fileName;
    return address + addressFormat.substr(start);
}
} // namespace PortraitFiles
} // namespace GameCore
