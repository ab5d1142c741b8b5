#pragma once
// The users of the game room the player is in, in order of arrival; every change is announced
// through the change callback (before its log line).
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Core/Data/Portraits.h"
#include "Game/Core/Data/UserData.h"
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Delegate.h"

namespace GameCore
{
enum class UserChangeKind : int32_t
{
    Added = 1,
    Removed = 2,
    Updated = 3,
    Cleared = 4,
};
KV_ENUM_DECL(UserChangeKind);

using UserChangeCallback = sr::Func<void(UserChangeKind, sr::Ref<IUserInfo>)>;
using UserArray = sr::List<sr::Ref<IUserInfo>>;
using PortraitTable = sr::Dictionary<int32_t, sr::Ref<PortraitEntry>>;
using PendingPortraitTable = sr::Dictionary<int32_t, sr::Ref<PendingPortrait>>;
// The position of the user with that id, -1 when none.
int32_t IndexOfUser(UserArray& users, int32_t userId);

class UserList final : public sr::Object
{
    KV_CLASS(UserList, sr::Object)
public:
    static constexpr int32_t kNone = 255;
    static UserList* get_Instance();
    UserList();

    void AddChangeListener(UserChangeCallback* callback);
    void RemoveChangeListener(UserChangeCallback* callback);
    void RaiseChange(UserChangeKind kind, IUserInfo* user);

    int32_t get_Count() { return m_Users->Count(); }
    void Clear();
    sr::Ref<IUserInfo> Add(sr::Ref<IUserInfo> user);
    void AddOrUpdate(sr::Ref<IUserInfo> user);
    void Remove(IUserInfo* user) { RemoveById(user->get_UserId()); }
    void RemoveById(int32_t userId);
    int32_t IndexOf(int32_t userId);
    sr::Ref<IUserInfo> GetAt(int32_t index);
    sr::Ref<IUserInfo> GetUser(int32_t userId);
    // Users whose table is the given one (and not 255).
    sr::Ref<UserArray> GetUsersOfTable(int32_t table);
    sr::Ref<UserArray> GetSeatedUsersOfTable(int32_t table);
    sr::Ref<IUserInfo> FindInTable(int32_t table, int32_t chair);
    sr::Ref<UserArray> FindAllByIds(sr::List<int32_t>* userIds);
    // The first chair of the table nobody placed sits on, 255 when every chair is taken.
    int32_t FindFreeChair(int32_t table, int32_t chairCount);
    void SortByNumber7();
    void SortByNumber12();
    void SortByBalance();
    void SortByAmount3();
    void Dispose();

    // Portraits: the loaded ones by user id, and the loads still running by user id.
    // Stores the sprite in the user's entry, making the entry when there is none.
    void SetPortrait(int32_t userId, sr::Ref<KolviEngine::Sprite> sprite);
    // The user's entry, null when none.
    sr::Ref<PortraitEntry> FindPortrait(int32_t userId);
    PortraitTable& get_Portraits() { return *m_Portraits; }
    PendingPortraitTable& get_PendingPortraits() { return *m_PendingPortraits; }

    // Portrait loading: the memory cache, else the local file, else a download; a user of whom
    // none can be had gets his default picture, which is then cached as his portrait. One load a
    // user at a time: a request while his load runs is dropped without its callback.
    // The player's own record when the id is his, else the room's user; an unknown id gets null
    // at once.
    void GetPortrait(int32_t userId, sr::Ref<PortraitCallback> callback);
    // Face id 1 with an address: the user's own picture from that address, not kept on disk;
    // otherwise the numbered portrait through the platform's image loader.
    void LoadPortrait(int32_t userId, int32_t faceId, bool defaultFlag, sr::Ref<PortraitCallback> callback,
                      const std::string& address);
    // The end of both loads; the state is the boxed user id.
    void OnPortraitLoaded(sr::Ref<KolviEngine::Sprite> sprite, sr::Ref<sr::Object> state);
    // The default picture for the flag from the hall's shared bundle.
    static sr::Ref<KolviEngine::Sprite> DefaultPortrait(bool flag);
    // Where DefaultPortrait gets a sprite by name and bundle: the resource loader (tests give their own).
    static std::function<sr::Ref<KolviEngine::Sprite>(const std::string& name, const std::string& bundle)>&
    DefaultPortraitSource();
    // The hall's portrait address format ("{0}" stands for the file name); the hall sets it.
    std::string PortraitAddressFormat;

private:
    template<class Key>
    void SortBy(Key key);
    sr::Ref<UserArray> m_Users;
    sr::Ref<UserChangeCallback> m_Changed;
    sr::Ref<PortraitTable> m_Portraits;
    sr::Ref<PendingPortraitTable> m_PendingPortraits;
};
} // namespace GameCore
