// UserList's portrait loading: the memory cache, the platform's image loader for numbered
// portraits (local file, else download), the engine's download for a user's own picture, and
// the default pictures from the resource loader.
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Platform/Images/ImageLoader.h"
#include "ScriptAPI/Application.h"

namespace GameCore
{
namespace
{
constexpr const char* kPortraitTag = "Portrait";

// The user's own picture from his address; never written to the local cache.
sr::Enumerator LoadOwnPicture(std::string address, sr::Ref<UserList> users, int32_t userId)
{
    // The address is a parameter by value and so lives in the coroutine, since the caller's string
    // may be gone once the download is waited for. The reference to the list keeps it alive in the
    // same way.
    const sr::Ref<KolviEngine::WWW> download = sr::New<KolviEngine::WWW>(sr::String::FromUtf8(address).Get());
    co_yield download;
    // The picture is taken out before Dispose ends the download.
    const sr::Ref<KolviEngine::Texture2D> picture = GamePlatform::ImageLoader::DownloadedPicture(*download);
    download->Dispose();
    // A failed download is logged but does not end the coroutine: OnPortraitLoaded must still run
    // to close the pending request.
    if (!picture)
        Log("No picture of user " + std::to_string(userId) + " from " + address, kPortraitTag);
    users->OnPortraitLoaded(GamePlatform::ImageLoader::WholeSprite(picture.Get()), sr::BoxValue(userId));
}
} // namespace

// The current user is looked at first, so his portrait does not depend on his being in this list.
// An unknown id answers the callback at once with null and starts no load.
void UserList::GetPortrait(int32_t userId, sr::Ref<PortraitCallback> callback)
{
    const sr::Ref<IUserInfo> own = CurrentUser::get_Instance()->get_UserData();
    const sr::Ref<IUserInfo> user = own && own->get_UserId() == userId ? own : GetUser(userId);
    if (!user)
    {
        if (callback)
            callback->Invoke(nullptr);
        return;
    }
    auto* extra = dynamic_cast<IUserExtra*>(user.Get());
    const sr::Ref<sr::String> address = extra ? extra->get_PortraitUrl() : nullptr;
    // The portrait flag does not decide whether there is a picture; it selects which default
    // stands in when the load brings none.
    LoadPortrait(userId, user->get_FaceId(), user->get_PortraitFlag(), std::move(callback), Utf8(address.Get()));
}

void UserList::LoadPortrait(int32_t userId, int32_t faceId, bool defaultFlag, sr::Ref<PortraitCallback> callback,
                            const std::string& address)
{
    // An entry without a sprite does not count as cached, and the portrait is loaded again.
    if (const sr::Ref<PortraitEntry> entry = FindPortrait(userId); entry && entry->Sprite)
    {
        if (callback)
            callback->Invoke(entry);
        return;
    }
    if (m_PendingPortraits->ContainsKey(userId))
        return;
    // Registered before the load starts, because OnPortraitLoaded looks up the callback and the
    // flag here and then removes the entry. Added later, it could miss a load that finishes within
    // the call.
    m_PendingPortraits->Set(userId, PendingPortrait::Create(uint8_t(defaultFlag), std::move(callback)));
    const sr::Ref<GamePlatform::ImageLoader> loader = GamePlatform::ImageLoader::get_Instance();
    if (!loader)
    {
        // The application quits: nothing is loaded any more.
        m_PendingPortraits->Remove(userId);
        return;
    }
    // Only face 1 with an address uses the user's own picture; face 7, or face 1 with an empty
    // address, goes by the numbered file.
    if (faceId != 1 || address.empty())
    {
        const std::string fileName = PortraitFiles::FileName(userId, faceId);
        const sr::Ref<sr::String> dataFolder = KolviEngine::Application::get_persistentDataPath();
        loader->LoadImage(PortraitFiles::LocalPath(Utf8(dataFolder.Get()), fileName),
                          PortraitFiles::DownloadAddress(PortraitAddressFormat, fileName),
                          GamePlatform::ImageLoader::LoadedCallback::Bind<&UserList::OnPortraitLoaded>(this),
                          sr::BoxValue(userId));
        return;
    }
    loader->StartCoroutine(LoadOwnPicture(address, sr::Ref<UserList>(this), userId));
}

// Both kinds of load end here, with the boxed user id as the state that ties the result to its
// request. A wrong state type would fail at the unboxing.
void UserList::OnPortraitLoaded(sr::Ref<KolviEngine::Sprite> sprite, sr::Ref<sr::Object> state)
{
    const int32_t userId = sr::Unbox<int32_t>(state.Get());
    sr::Ref<PendingPortrait> pending;
    m_PendingPortraits->TryGetValue(userId, pending);
    // The default is stored like a loaded picture, so later requests get it from the cache.
    // Without a pending request the plain default is used.
    if (!sprite)
        sprite = DefaultPortrait(pending && pending->DefaultFlag != 0);
    const sr::Ref<PortraitEntry> entry = PortraitEntry::Create(userId, std::move(sprite));
    // Stored before the callback runs, so a callback that asks for the same user again is served
    // from the cache.
    m_Portraits->Set(userId, entry);
    // The request ends before its caller runs, so a caller that fails cannot block the user's
    // later loads.
    m_PendingPortraits->Remove(userId);
    if (pending && pending->Callback)
        pending->Callback->Invoke(entry);
}

sr::Ref<KolviEngine::Sprite> UserList::DefaultPortrait(bool flag)
{
    return DefaultPortraitSource()(flag ? DefaultPortraits::kFlagged : DefaultPortraits::kPlain,
                                   DefaultPortraits::kBundle);
}

// Returns a reference to the one function shared by all lists, so assigning to it replaces the
// source of default pictures everywhere. It must hold a callable, as DefaultPortrait calls it
// unchecked.
std::function<sr::Ref<KolviEngine::Sprite>(const std::string& name, const std::string& bundle)>&
UserList::DefaultPortraitSource()
{
    static std::function<sr::Ref<KolviEngine::Sprite>(const std::string&, const std::string&)> source =
        [](const std::string& name, const std::string& bundle) {
            // The resource loader is looked up at each call, not when the source is created.
            return ResourceLoader::get_Instance().LoadSpriteFromBundle(name, bundle);
        };
    return source;
}
} // namespace GameCore
