/*
 * Keeps the room's users in one list and tells listeners when a user is added, replaced, removed
 * or the list is cleared. Those methods change the list first and then call RaiseChange, so a
 * listener that reads the list sees the new state. Sorting and Dispose change it without an
 * announcement. Portraits sit in a table of their own by user id, so removing a user leaves his
 * picture there.
 */
#include "Game/Core/Data/UserList.h"

#include <algorithm>

#include "Game/Core/Common/EnumNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ListSearch.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameCore
{
KV_ENUM(UserChangeKind, kCoreNamespace, "UserChangeKind", kGameAssembly)
{
    e.Member("Added", UserChangeKind::Added);
    e.Member("Removed", UserChangeKind::Removed);
    e.Member("Updated", UserChangeKind::Updated);
    e.Member("Cleared", UserChangeKind::Cleared);
}

KV_REFLECT(UserList, kCoreNamespace, "UserList", kGameAssembly)
{
    KV_F(m_Users).Private();
    KV_F(m_Changed).Private();
    KV_F(m_Portraits).Private();
    KV_F(m_PendingPortraits).Private();
    KV_M(OnPortraitLoaded);
}

UserList* UserList::get_Instance()
{
    return &GamePlatform::Singleton<UserList>::get_Instance();
}

UserList::UserList()
    : m_Users(sr::New<UserArray>()), m_Portraits(sr::New<PortraitTable>()),
      m_PendingPortraits(sr::New<PendingPortraitTable>())
{
}

void UserList::SetPortrait(int32_t userId, sr::Ref<KolviEngine::Sprite> sprite)
{
    sr::Ref<PortraitEntry> entry = FindPortrait(userId);
    if (entry)
        entry->Sprite = std::move(sprite);
    else
        m_Portraits->Set(userId, PortraitEntry::Create(userId, std::move(sprite)));
}

sr::Ref<PortraitEntry> UserList::FindPortrait(int32_t userId)
{
    sr::Ref<PortraitEntry> entry;
    m_Portraits->TryGetValue(userId, entry);
    return entry;
}

void UserList::AddChangeListener(UserChangeCallback* callback)
{
    m_Changed = UserChangeCallback::Combine(m_Changed, sr::Ref<UserChangeCallback>(callback));
}

void UserList::RemoveChangeListener(UserChangeCallback* callback)
{
    m_Changed = UserChangeCallback::Remove(m_Changed, sr::Ref<UserChangeCallback>(callback));
}

void UserList::RaiseChange(UserChangeKind kind, IUserInfo* user)
{
    // The local reference keeps the callback alive while it runs, even if a listener adds or
    // removes one and so replaces m_Changed.
    if (const sr::Ref<UserChangeCallback> changed = m_Changed)
        changed->Invoke(kind, sr::Ref<IUserInfo>(user));
    Log(user ? "User " + EnumName(kind) + ": " + std::to_string(user->get_UserId()) : "Users cleared", "UserList");
}

void UserList::Clear()
{
    m_Users->Clear();
    RaiseChange(UserChangeKind::Cleared, nullptr);
}

sr::Ref<IUserInfo> UserList::Add(sr::Ref<IUserInfo> user)
{
    m_Users->Add(user);
    RaiseChange(UserChangeKind::Added, user.Get());
    return user;
}

// An existing user's record is replaced as a whole at the same position, not copied field by
// field: arrival order holds, but code that kept the old object sees none of the new values.
void UserList::AddOrUpdate(sr::Ref<IUserInfo> user)
{
    const int32_t index = IndexOf(user->get_UserId());
    if (index < 0)
    {
        Add(std::move(user));
        return;
    }
    (*m_Users)[index] = user;
    RaiseChange(UserChangeKind::Updated, user.Get());
}

void UserList::RemoveById(int32_t userId)
{
    const int32_t index = IndexOf(userId);
    if (index < 0)
        return;
    // Held here because RemoveAt drops the list's reference while the listeners and the log line
    // still need the user.
    const sr::Ref<IUserInfo> removed = (*m_Users)[index];
    m_Users->RemoveAt(index);
    RaiseChange(UserChangeKind::Removed, removed.Get());
}

int32_t IndexOfUser(UserArray& users, int32_t userId)
{
    return IndexWhere(users, [userId](const sr::Ref<IUserInfo>& user) { return user->get_UserId() == userId; });
}

int32_t UserList::IndexOf(int32_t userId)
{
    return IndexOfUser(*m_Users, userId);
}

sr::Ref<IUserInfo> UserList::GetAt(int32_t index)
{
    return index < 0 || index >= m_Users->Count() ? nullptr : (*m_Users)[index];
}

sr::Ref<IUserInfo> UserList::GetUser(int32_t userId)
{
    return GetAt(IndexOf(userId));
}

sr::Ref<UserArray> UserList::GetUsersOfTable(int32_t table)
{
    sr::Ref<UserArray> users = sr::New<UserArray>();
    // Without this test, 255 would gather all users whose table id is 255 as if they shared a
    // table.
    if (table == kNone)
        return users;
    for (const sr::Ref<IUserInfo>& user : *m_Users)
        if (user->get_TableId() == table)
            users->Add(user);
    return users;
}

sr::Ref<UserArray> UserList::GetSeatedUsersOfTable(int32_t table)
{
    sr::Ref<UserArray> users = GetUsersOfTable(table);
    sr::Ref<UserArray> seated = sr::New<UserArray>();
    for (const sr::Ref<IUserInfo>& user : *users)
        if (user->get_Status() != 4)
            seated->Add(user);
    return seated;
}

sr::Ref<IUserInfo> UserList::FindInTable(int32_t table, int32_t chair)
{
    const sr::Ref<UserArray> users = GetUsersOfTable(table);
    for (const sr::Ref<IUserInfo>& user : *users)
        if (user->get_ChairId() == chair)
            return user;
    return nullptr;
}

sr::Ref<UserArray> UserList::FindAllByIds(sr::List<int32_t>* userIds)
{
    sr::Ref<UserArray> users = sr::New<UserArray>();
    // Walks the users, not the ids, so the result is in list order and an id given twice adds
    // nothing extra.
    for (const sr::Ref<IUserInfo>& user : *m_Users)
        if (userIds->Contains(user->get_UserId()))
            users->Add(user);
    return users;
}

// Each chair starts as 255 and takes the status of the user on it; the first one still 255 is
// free. With chairCount 4 and users of status 2 on chairs 0 and 2, the chairs read 2, 255, 2, 255
// and the answer is 1. A count of 0 or less gives 255.
int32_t UserList::FindFreeChair(int32_t table, int32_t chairCount)
{
    std::vector<int32_t> chairs(size_t(std::max(chairCount, 0)), kNone);
    const sr::Ref<UserArray> users = GetUsersOfTable(table);
    for (const sr::Ref<IUserInfo>& user : *users)
    {
        const int32_t status = user->get_Status();
        // Users with status 4 or 255 leave their chair free. The chair test keeps the index below
        // inside the vector; the id is an unsigned byte, so it cannot be negative.
        if (status == 4 || status == kNone || user->get_ChairId() >= chairCount)
            continue;
        chairs[user->get_ChairId()] = status;
    }
    const auto free = std::find(chairs.begin(), chairs.end(), kNone);
    return free == chairs.end() ? kNone : static_cast<int32_t>(free - chairs.begin());
}

// Sorts ascending and in place, so a position taken from IndexOf before the sort may belong to
// another user after it.
template<class Key>
void UserList::SortBy(Key key)
{
    // Absent users first; a stable sort keeps equal users in arrival order.
    std::stable_sort(m_Users->begin(), m_Users->end(), [&key](const sr::Ref<IUserInfo>& a, const sr::Ref<IUserInfo>& b) {
        // Two absent users must compare as equal, or the ordering would be invalid for
        // std::stable_sort; this also keeps null away from key.
        if (!a || !b)
            return !a && b;
        return key(a.Get()) < key(b.Get());
    });
}

void UserList::SortByNumber7()
{
    SortBy([](IUserInfo* user) { return user->get_Number7(); });
}
void UserList::SortByNumber12()
{
    SortBy([](IUserInfo* user) { return user->get_Number12(); });
}
void UserList::SortByBalance()
{
    SortBy([](IUserInfo* user) { return user->get_Balance(); });
}
void UserList::SortByAmount3()
{
    SortBy([](IUserInfo* user) { return user->get_Amount3(); });
}

void UserList::Dispose()
{
    // Unlike Clear, this drops the listeners and announces nothing; the portrait tables keep their
    // entries.
    m_Changed = nullptr;
    m_Users->Clear();
}
} // namespace GameCore
