#pragma once
// The records of the users' portraits that UserList keeps, and where a numbered portrait is
// stored and fetched: "<user id>_<face id>.png" in the "portraits" folder under the persistent
// data folder, and the hall's portrait address format with "{0}" standing for that file name;
// the default pictures of users who have none.
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
// A user's portrait; the sprite is null until one could be had.
class PortraitEntry final : public sr::Object
{
    KV_CLASS(PortraitEntry, sr::Object)
public:
    static sr::Ref<PortraitEntry> Create(int32_t userId, sr::Ref<KolviEngine::Sprite> sprite);

    int32_t UserId = 0;
    sr::Ref<KolviEngine::Sprite> Sprite;
};

using PortraitCallback = sr::Func<void(sr::Ref<PortraitEntry>)>;

// A portrait load still running: the user's default-picture flag and the caller to answer.
class PendingPortrait final : public sr::Object
{
    KV_CLASS(PendingPortrait, sr::Object)
public:
    static sr::Ref<PendingPortrait> Create(uint8_t defaultFlag, sr::Ref<PortraitCallback> callback);

    uint8_t DefaultFlag = 0;
    sr::Ref<PortraitCallback> Callback;
};

namespace PortraitFiles
{
inline constexpr const char* kSeparator = "_";
inline constexpr const char* kExtension = ".png";
inline constexpr const char* kCacheFolder = "portraits";
inline constexpr const char* kFileNameMark = "{0}";

std::string FileName(int32_t userId, int32_t faceId);
// The file under the cache folder of the data folder.
// Empty without a data folder (the picture is then downloaded each time and not kept).
std::string LocalPath(const std::string& persistentDataPath, const std::string& fileName);
// The format with every "{0}" replaced by the file name.
std::string DownloadAddress(const std::string& addressFormat, const std::string& fileName);
} // namespace PortraitFiles

// The two built-in pictures of users who have none: the first for a set portrait flag.
namespace DefaultPortraits
{
inline constexpr const char* kBundle = "hall/shared";
inline constexpr const char* kFlagged = "portrait_default_1";
inline constexpr const char* kPlain = "portrait_default_0";
} // namespace DefaultPortraits
} // namespace GameCore
