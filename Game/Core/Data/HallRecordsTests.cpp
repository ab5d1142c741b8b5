// The hall's wire records from hand-built bytes (offsets written here, not taken from the code),
// the user data made from them, the catalog, the table states and the user and room lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
using GamePlatform::Bytes;

// Copies the value's bytes, as many offsets are not aligned for T. The bytes go in host order,
// which matches the wire only on a little-endian machine. The offset is not checked against the
// buffer's size.
template<class T>
void Put(Bytes& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// "牌" in code page 936 repeated, a nick name of 61 bytes with no zero byte: 30 characters and
// a last single 'Z'.
Bytes FullNickName()
{
    Bytes name;
    for (int i = 0; i < 30; ++i)
    {
        name.push_back(0xC5);
        name.push_back(0xC6);
    }
    // Two bytes for each of 30 characters plus this one make 61, so the field is filled exactly
    // and ends with no zero.
    name.push_back('Z');
    return name;
}

// Bytes that are not set here stay zero. Several values are chosen to catch a wrong conversion: a
// negative amount, a balance beyond 32 bits, a flag byte of 2 and a name without a terminator.
Bytes HandBuiltUserRecord()
{
    Bytes bytes(1031, 0);
    Put<int32_t>(bytes, 0, 4242);
    Put<int32_t>(bytes, 4, -5);
    Put<int64_t>(bytes, 16, 123456789012LL);
    Put<int32_t>(bytes, 174, 7);
    bytes[178] = 3;
    bytes[179] = 6;
    bytes[180] = 21;
    bytes[187] = 2;
    const Bytes name = FullNickName();
    std::memcpy(bytes.data() + 188, name.data(), name.size());
    bytes[249] = 0x55; // the next field: not part of the name
    Put<int32_t>(bytes, 269, 1);
    Put<int32_t>(bytes, 751, 99);
    // Ten characters without a zero; the zero-filled rest of the field ends the text.
    std::memcpy(bytes.data() + 775, "http://pic", 10);
    return bytes;
}

// The 61 bytes become 31 UTF-16 units: 30 two-byte characters and the 'Z'.
std::u16string FullNickNameText()
{
    std::u16string text(30, u'\u724C');
    return text + u"Z";
}

TEST(HallRecordsTest, AUserRecordDecodesFromItsBytes)
{
    const Bytes bytes = HandBuiltUserRecord();
    const auto record = GamePlatform::MessageSerializer::BytesToStruct<UserRecord>(bytes);
    ASSERT_TRUE(record);
    const sr::Ref<UserData> user = UserData::FromUserRecord(*record);
    EXPECT_EQ(user->get_UserId(), 4242);
    EXPECT_EQ(user->get_Amount3(), -5) << "widened with its sign to 64 bits";
    EXPECT_EQ(user->get_Balance(), 123456789012LL);
    EXPECT_EQ(user->get_FaceId(), 7);
    EXPECT_EQ(user->get_TableId(), 3);
    EXPECT_EQ(user->get_ChairId(), 6);
    EXPECT_EQ(user->get_Status(), 21);
    EXPECT_FALSE(user->get_PortraitFlag()) << "only the byte 1 is set";
    // The 0x55 at offset 249 would show up as an extra 'U' if the reader went past the field.
    EXPECT_EQ(user->get_NickName()->View(), FullNickNameText()) << "a full field is read to its end";
    EXPECT_FALSE(user->get_StateValue()) << "the value 1 reads as false";
    EXPECT_EQ(user->get_Number12(), 99);
    EXPECT_EQ(user->get_Number12Again(), 99);
    EXPECT_EQ(user->get_PortraitUrl()->ToUtf8(), "http://pic");
    // A user record has no field for these two texts; they must be empty texts and not null, as
    // the calls go straight through them.
    EXPECT_EQ(user->get_Credential()->Length(), 0);
    EXPECT_EQ(user->get_DetailText()->Length(), 0);
}

// A property's value in a form that compares by content: texts by their characters.
template<class T>
T Comparable(T value)
{
    return value;
}
// Compares the characters, not the references. A null text becomes "(none)", so it differs from an
// empty one.
std::u16string Comparable(const Text& text)
{
    return text ? std::u16string(text->View()) : u"(none)";
}

// Every property of the two users, one by one.
void ExpectSameUser(UserData& a, UserData& b)
{
// A property added to either list is compared with no change here, while one outside the lists
// needs its own line below. The name is printed on failure, since all the checks share this one
// macro.
#define GAME_EXPECT_SAME_PROPERTY(Type_, Name_) EXPECT_EQ(Comparable(a.get_##Name_()), Comparable(b.get_##Name_())) << #Name_;
    GAME_USER_INFO_PROPERTIES(GAME_EXPECT_SAME_PROPERTY)
    GAME_USER_EXTRA_PROPERTIES(GAME_EXPECT_SAME_PROPERTY)
    GAME_EXPECT_SAME_PROPERTY(int32_t, FaceId)
    GAME_EXPECT_SAME_PROPERTY(bool, PortraitFlag)
    GAME_EXPECT_SAME_PROPERTY(bool, StateValue)
    GAME_EXPECT_SAME_PROPERTY(bool, Number10)
    GAME_EXPECT_SAME_PROPERTY(int32_t, Number11)
    GAME_EXPECT_SAME_PROPERTY(int32_t, Number12Again)
#undef GAME_EXPECT_SAME_PROPERTY
}

TEST(HallRecordsTest, TheUserRecordInsideAUserTableRecordGivesTheSameUser)
{
    const Bytes alone = HandBuiltUserRecord();
    // The filler is not zero, so a field read from the wrong side of offset 768 gives a visible
    // difference instead of another zero.
    Bytes table(1799, 0x11);
    // 768 + 1031 = 1799: the user fills the table record to its last byte.
    std::memcpy(table.data() + 768, alone.data(), alone.size());
    const auto tableRecord = GamePlatform::MessageSerializer::BytesToStruct<UserTableRecord>(table);
    const auto aloneRecord = GamePlatform::MessageSerializer::BytesToStruct<UserRecord>(alone);
    ASSERT_TRUE(tableRecord && aloneRecord);
    const sr::Ref<UserData> a = UserData::FromUserRecord(aloneRecord.value());
    const sr::Ref<UserData> b = UserData::FromUserRecord(tableRecord->user);
    // Fixed values are checked first, because two users that both decoded to nothing would also
    // compare as equal.
    EXPECT_EQ(a->get_UserId(), 4242);
    EXPECT_EQ(a->get_Amount3(), -5);
    EXPECT_EQ(a->get_Status(), 21);
    ExpectSameUser(*a, *b);
    // The four filler bytes at offset 16, read as one int32.
    EXPECT_EQ(tableRecord->numbers[0], 0x11111111);
}

TEST(HallRecordsTest, TheLoginReplyFillsThePlayerAndHisAccount)
{
    Bytes bytes(1435, 0);
    Put<int32_t>(bytes, 0, 77);
    Put<int32_t>(bytes, 32, 1);
    bytes[36] = 1;
    std::memcpy(bytes.data() + 37, "account", 7);
    std::memcpy(bytes.data() + 98, "first", 5);
    // Offset 226 is the credential, which must come out twice: as the player's credential and as
    // the second detail text.
    std::memcpy(bytes.data() + 226, "token", 5);
    std::memcpy(bytes.data() + 276, "nick", 4);
    Put<int64_t>(bytes, 308, 500);
    std::memcpy(bytes.data() + 1096, "last", 4);
    Put<int32_t>(bytes, 1406, 66);
    Put<int32_t>(bytes, 1419, 1);
    // The third detail number; the second, at 1423, stays zero.
    Put<int32_t>(bytes, 1427, 3);
    Put<int32_t>(bytes, 1431, 0x01020304);
    const auto reply = GamePlatform::MessageSerializer::BytesToStruct<LoginReplyRecord>(bytes);
    ASSERT_TRUE(reply);
    const sr::Ref<CurrentUser> current = sr::New<CurrentUser>();
    // -1 stands until the first reply is set.
    EXPECT_EQ(current->get_LoginValue(), -1);
    current->Set(*reply);
    EXPECT_EQ(current->get_LoginValue(), 0x01020304);
    const sr::Ref<IUserInfo> me = current->get_UserData();
    EXPECT_EQ(me->get_UserId(), 77);
    EXPECT_TRUE(me->get_PortraitFlag());
    EXPECT_EQ(me->get_AccountName()->ToUtf8(), "account");
    EXPECT_EQ(me->get_Credential()->ToUtf8(), "token");
    EXPECT_EQ(me->get_NickName()->ToUtf8(), "nick");
    EXPECT_EQ(me->get_Balance(), 500);
    EXPECT_EQ(me->get_Number6(), 66);
    // The login reply has no table field, so the table id keeps 0.
    EXPECT_EQ(me->get_TableId(), 0);
    const sr::Ref<AccountDetails> details = current->get_AccountDetails();
    EXPECT_EQ(details->GetText(1)->ToUtf8(), "first");
    EXPECT_EQ(details->GetText(2)->ToUtf8(), "token");
    // Number 17 is the last of the detail texts, so this finds a shift anywhere in the run of
    // texts before it.
    EXPECT_EQ(details->GetText(17)->ToUtf8(), "last");
    EXPECT_TRUE(details->IsNumberOne(1));
    EXPECT_EQ(details->Number(3), 3);
    // The record has three detail numbers; asking for a fourth answers false and does not throw.
    EXPECT_FALSE(details->IsNumberOne(4));
}

TEST(HallRecordsTest, AGameEntryCarriesItsVersionAsMajorAndMinor)
{
    Bytes bytes(146, 0);
    Put<int32_t>(bytes, 8, 2);
    Put<int32_t>(bytes, 12, 301);
    std::memcpy(bytes.data() + 16, "game", 4);
    Put<int32_t>(bytes, 138, 9);
    // The high half is 2 and the low half is 3, hence the text "2.3". On the wire the bytes are 03
    // 00 02 00.
    Put<uint32_t>(bytes, 142, 0x00020003);
    const auto record = GamePlatform::MessageSerializer::BytesToStruct<GameEntryRecord>(bytes);
    ASSERT_TRUE(record);
    const sr::Ref<GameInfo> game = GameInfo::FromRecord(*record);
    EXPECT_EQ(game->VersionMajor(), 2u);
    EXPECT_EQ(game->VersionMinor(), 3u);
    EXPECT_EQ(game->get_VersionText()->ToUtf8(), "2.3");
    EXPECT_EQ(game->get_KindId(), 2);
    EXPECT_EQ(game->get_GameId(), 301);
    EXPECT_EQ(game->get_Extra(), 9);
    EXPECT_EQ(game->get_Name()->ToUtf8(), "game");
}

TEST(HallRecordsTest, ARoomRecordFillsItsRoomInfo)
{
    Bytes bytes(240, 0);
    Put<int32_t>(bytes, 16, 301);
    Put<int32_t>(bytes, 20, 12);
    // The chair count at 32 and the table count at 36 give the capacity: 8 * 50 = 400.
    Put<int32_t>(bytes, 32, 8);
    Put<int32_t>(bytes, 36, 50);
    // The second text starts after the first one's 25 bytes: 44 + 25 = 69.
    std::memcpy(bytes.data() + 69, "hall", 4);
    Put<int32_t>(bytes, 130, 6);
    Put<int32_t>(bytes, 142, 0x800000);
    bytes[147] = 1;
    Put<int32_t>(bytes, 160, 88);
    Put<int32_t>(bytes, 236, 16);
    const auto record = GamePlatform::MessageSerializer::BytesToStruct<RoomRecord>(bytes);
    ASSERT_TRUE(record);
    const sr::Ref<RoomInfo> room = RoomInfo::FromRecord(*record);
    EXPECT_EQ(room->get_GameId(), 301);
    EXPECT_EQ(room->get_RoomId(), 12);
    EXPECT_EQ(room->get_Capacity(), 400);
    EXPECT_EQ(room->get_Number6(), 6);
    EXPECT_EQ(room->get_Number8(), 88);
    EXPECT_EQ(room->get_Number16(), 16);
    EXPECT_EQ(room->get_RuleFlags(), 0x800000);
    EXPECT_TRUE(room->get_IsPrivate());
    EXPECT_EQ(room->get_Text2()->ToUtf8(), "hall");
}

TEST(GameCatalogTest, EntriesAreReplacedInPlaceAndNumbersSkipKeyZero)
{
    GamePlatform::LogRecorder log;
    const sr::Ref<GameCatalog> catalog = sr::New<GameCatalog>();
    GameEntryRecord record{};
    record.gameId = 1;
    catalog->AddGame(GameInfo::FromRecord(record));
    record.gameId = 2;
    catalog->AddGame(GameInfo::FromRecord(record));
    // The same record is used again for an id that is already listed; only `extra` differs, so it
    // shows which version the catalog holds.
    record.gameId = 1;
    record.extra = 5;
    catalog->AddGame(GameInfo::FromRecord(record));
    EXPECT_EQ(catalog->GetGameCount(), 2);
    // The new version took index 0, the place of the old one, and was not appended.
    EXPECT_EQ(catalog->GetGameAt(0)->get_Extra(), 5);
    EXPECT_EQ(catalog->GetGameAt(2), nullptr);
    EXPECT_EQ(catalog->FindGame(3), nullptr);
    // Three calls but two messages: replacing an entry does not count as adding one.
    EXPECT_EQ(log.CountContaining("Catalog entry added"), 2u);

    const auto numbers = [](std::vector<uint32_t> values) {
        sr::Ref<sr::Array<uint32_t>> array = sr::Array<uint32_t>::New(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[i] = values[i];
        return array;
    };
    // Keys and values pair up by index: 7 gets 2 and 9 gets 3. Key 0 is skipped, so its value 1
    // must not come back.
    catalog->SetNumbers(numbers({0, 7, 9}).Get(), numbers({1, 2, 3}).Get());
    EXPECT_EQ(catalog->GetNumber(9), 3);
    EXPECT_EQ(catalog->GetNumber(7), 2);
    EXPECT_EQ(catalog->GetNumber(0), 0);
    // One key against two values: the call is refused as a whole and the earlier table stays.
    catalog->SetNumbers(numbers({4}).Get(), numbers({1, 2}).Get());
    EXPECT_EQ(catalog->GetNumber(9), 3) << "arrays of different lengths keep the table";
}

TEST(GameCatalogTest, TableStatesAnswer255OutsideTheList)
{
    GamePlatform::LogRecorder log;
    const sr::Ref<TableStates> states = sr::New<TableStates>();
    states->Add(TableState::Free);
    states->Add(TableState::Playing);
    EXPECT_EQ(states->Get(1), TableState::Playing);
    // With two tables the valid indexes are 0 and 1, so 2 is the first one outside.
    EXPECT_EQ(states->Get(2), TableState::None);
    states->Set(2, TableState::Playing);
    // Set outside the list does not extend it.
    EXPECT_EQ(states->get_Count(), 2);
    // One message from Get(2) and one from Set(2).
    EXPECT_EQ(log.CountContaining("not among 2 tables"), 2u);
    // A negative index is treated as an error and not answered with None like one that is too
    // high.
    EXPECT_THROW(states->Get(-1), sr::ManagedException);
}

sr::Ref<UserData> MakeUser(int32_t id, uint8_t table, uint8_t chair, int32_t status)
{
    sr::Ref<UserData> user = sr::New<UserData>();
    user->set_UserId(id);
    user->set_TableId(table);
    user->set_ChairId(chair);
    user->set_Status(status);
    return user;
}

TEST(UserListTest, ChangesAreAnnouncedWithTheirKind)
{
    GamePlatform::LogRecorder log;
    const sr::Ref<UserList> users = sr::New<UserList>();
    std::vector<std::pair<UserChangeKind, int32_t>> changes;
    const sr::Ref<UserChangeCallback> listener =
        UserChangeCallback::FromLambda([&changes](UserChangeKind kind, sr::Ref<IUserInfo> user) {
            // The Cleared change comes without a user, which is recorded as -1.
            changes.emplace_back(kind, user ? user->get_UserId() : -1);
        });
    users->AddChangeListener(listener.Get());
    users->AddOrUpdate(MakeUser(1, 0, 0, 2));
    // The same id with another chair is announced as an update, not as a second user.
    users->AddOrUpdate(MakeUser(1, 0, 1, 2));
    // No user has id 9, so nothing is announced for it.
    users->RemoveById(9);
    users->RemoveById(1);
    // The list is already empty here, yet the clearing is still announced and logged.
    users->Clear();
    const std::vector<std::pair<UserChangeKind, int32_t>> expected = {
        {UserChangeKind::Added, 1}, {UserChangeKind::Updated, 1}, {UserChangeKind::Removed, 1}, {UserChangeKind::Cleared, -1}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(log.CountContaining("Users cleared"), 1u);
    EXPECT_EQ(log.CountContaining("User Updated: 1"), 1u);
}

TEST(UserListTest, FreeChairsAndTablesFollowStatusAndTable)
{
    const sr::Ref<UserList> users = sr::New<UserList>();
    // No users yet, so the search answers the first chair.
    EXPECT_EQ(users->FindFreeChair(3, 4), 0);
    users->Add(MakeUser(1, 3, 0, 2));
    users->Add(MakeUser(2, 3, 1, 3));
    users->Add(MakeUser(3, 3, 2, 4)); // not placed: chair 2 stays free
    users->Add(MakeUser(4, 255, 255, 1));
    // Chairs 0 and 1 are taken by users with status 2 and 3, so the lowest free one is 2.
    EXPECT_EQ(users->FindFreeChair(3, 4), 2);
    // Status 21 does hold a chair, so this user takes the one that user 3 left free.
    users->Add(MakeUser(5, 3, 2, 21));
    users->Add(MakeUser(6, 3, 3, 2));
    // 255 is the answer when all four chairs are taken.
    EXPECT_EQ(users->FindFreeChair(3, 4), 255);
    // User 4 has table 255, but that value counts as no table and gives an empty list.
    EXPECT_EQ(users->GetUsersOfTable(255)->Count(), 0);
    EXPECT_EQ(users->GetUsersOfTable(3)->Count(), 5);
    // Five users carry table 3; user 3 with status 4 is listed there but not seated.
    EXPECT_EQ(users->GetSeatedUsersOfTable(3)->Count(), 4);
    EXPECT_EQ(users->FindInTable(3, 1)->get_UserId(), 2);
    users->SortByBalance();
    EXPECT_EQ(users->get_Count(), 6);
}

TEST(RoomListTest, AListedRoomIdKeepsItsFirstRecord)
{
    GamePlatform::LogRecorder log;
    const sr::Ref<RoomList> rooms = sr::New<RoomList>();
    RoomRecord record{};
    record.roomId = 4;
    record.gameId = 301;
    rooms->Update(RoomInfo::FromRecord(record));
    // The id stays 4 while the number and the private flag change, so any part taken over from the
    // second record would show below.
    record.number1 = 9;
    record.privateFlag = 1;
    rooms->Update(RoomInfo::FromRecord(record));
    EXPECT_EQ(rooms->get_Count(), 1);
    EXPECT_EQ(rooms->GetAt(0)->get_Number1(), 0);
    EXPECT_TRUE(rooms->HasPublicRoom(301));
    // The room still counts as public only, as the whole second record was ignored.
    EXPECT_FALSE(rooms->HasPrivateRoom(301));
    EXPECT_EQ(rooms->GetRoom(5), nullptr);
    EXPECT_EQ(log.CountContaining("No room with id 5"), 1u);
}
} // namespace
} // namespace GameCore
