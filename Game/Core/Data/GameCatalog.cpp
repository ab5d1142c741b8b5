#include "Game/Core/Data/GameCatalog.h"

#include "Game/Core/Common/EnumNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ListSearch.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameCore
{
namespace
{
constexpr const char* kCatalogLogTag = "GameCatalog";

template<class List, class Entry, class Id>
void AddOrReplace(List& list, Entry entry, Id idOf)
{
    if (!entry)
        return;
    const int32_t id = idOf(entry);
    const int32_t index = IndexWhere(list, [&](const Entry& listed) { return idOf(listed) == id; });
    if (index >= 0)
    {
        list[index] = std::move(entry);
        return;
    }
    Log("Catalog entry added: " + entry->Describe(), kCatalogLogTag);
    list.Add(std::move(entry));
}

std::string JoinNumbers(sr::Array<uint32_t>& numbers)
{
    std::string text;
    for (int32_t i = 0; i < numbers.Count(); ++i)
        text += (i ? "," : "") + std::to_string(numbers[i]);
    return text;
}
} // namespace

KV_REFLECT(IGameKindInfo, kCoreNamespace, "IGameKindInfo", kGameAssembly) {}
KV_REFLECT(GameKindInfo, kCoreNamespace, "GameKindInfo", kGameAssembly)
{
    KV_F(m_KindId).Private();
    KV_F(m_Name).Private();
}

sr::Ref<GameKindInfo> GameKindInfo::FromRecord(const GameKindRecord& record)
{
    sr::Ref<GameKindInfo> kind = sr::New<GameKindInfo>();
    kind->m_KindId = record.kindId;
    kind->m_Name = RecordText(record.kindName);
    return kind;
}

std::string GameKindInfo::Describe()
{
    return "kind " + std::to_string(m_KindId) + " \"" + Utf8(m_Name.Get()) + "\"";
}

KV_REFLECT(IGameInfo, kCoreNamespace, "IGameInfo", kGameAssembly) {}
KV_REFLECT(GameInfo, kCoreNamespace, "GameInfo", kGameAssembly)
{
    KV_F(m_KindId).Private();
    KV_F(m_GameId).Private();
    KV_F(m_Extra).Private();
    KV_F(m_Version).Private();
    KV_F(m_Name).Private();
    KV_F(m_VersionText).Private();
}

sr::Ref<GameInfo> GameInfo::FromRecord(const GameEntryRecord& record)
{
    sr::Ref<GameInfo> game = sr::New<GameInfo>();
    game->m_KindId = record.kindId;
    game->m_GameId = record.gameId;
    game->m_Extra = record.extra;
    game->m_Version = record.version;
    game->m_Name = RecordText(record.gameName);
    game->m_VersionText =
        sr::String::FromUtf8(std::to_string(game->VersionMajor()) + "." + std::to_string(game->VersionMinor()));
    Log("Game: " + Utf8(game->m_Name.Get()), kCatalogLogTag);
    return game;
}

std::string GameInfo::Describe()
{
    return "game " + std::to_string(m_KindId) + "/" + std::to_string(m_GameId) + " \"" + Utf8(m_Name.Get()) + "\" " +
           std::to_string(m_Extra);
}

KV_REFLECT(GameCatalog, kCoreNamespace, "GameCatalog", kGameAssembly)
{
    KV_F(m_Kinds).Private();
    KV_F(m_Games).Private();
    KV_F(m_NumberKeys).Private();
    KV_F(m_Numbers).Private();
}

GameCatalog* GameCatalog::get_Instance()
{
    return &GamePlatform::Singleton<GameCatalog>::get_Instance();
}

GameCatalog::GameCatalog()
    : m_Kinds(sr::New<sr::List<sr::Ref<IGameKindInfo>>>()), m_Games(sr::New<sr::List<sr::Ref<IGameInfo>>>()),
      m_NumberKeys(sr::New<sr::List<int32_t>>()), m_Numbers(sr::New<sr::List<int32_t>>())
{
}

namespace
{
int32_t KindIdOf(const sr::Ref<IGameKindInfo>& kind)
{
    return kind->get_KindId();
}
int32_t GameIdOf(const sr::Ref<IGameInfo>& game)
{
    return game->get_GameId();
}
} // namespace

void GameCatalog::AddKind(sr::Ref<IGameKindInfo> kind)
{
    AddOrReplace(*m_Kinds, std::move(kind), &KindIdOf);
}

void GameCatalog::AddGame(sr::Ref<IGameInfo> game)
{
    AddOrReplace(*m_Games, std::move(game), &GameIdOf);
}

int32_t GameCatalog::IndexOfKind(int32_t kindId)
{
    return IndexWhere(*m_Kinds, [kindId](const sr::Ref<IGameKindInfo>& kind) { return KindIdOf(kind) == kindId; });
}

int32_t GameCatalog::IndexOfGame(int32_t gameId)
{
    return IndexWhere(*m_Games, [gameId](const sr::Ref<IGameInfo>& game) { return GameIdOf(game) == gameId; });
}

sr::Ref<IGameKindInfo> GameCatalog::FindKind(int32_t kindId)
{
    const int32_t index = IndexOfKind(kindId);
    return index < 0 ? nullptr : (*m_Kinds)[index];
}

sr::Ref<IGameInfo> GameCatalog::FindGame(int32_t gameId)
{
    const int32_t index = IndexOfGame(gameId);
    return index < 0 ? nullptr : (*m_Games)[index];
}

sr::Ref<IGameInfo> GameCatalog::FindGameByKind(int32_t kindId)
{
    for (const sr::Ref<IGameInfo>& game : *m_Games)
        if (game->get_KindId() == kindId)
            return game;
    return nullptr;
}

sr::Ref<IGameInfo> GameCatalog::GetGameAt(int32_t position)
{
    return position >= m_Games->Count() ? nullptr : (*m_Games)[position];
}

void GameCatalog::SetNumbers(sr::Array<uint32_t>* keys, sr::Array<uint32_t>* values)
{
    if (!keys || !values)
    {
        Log("Number table without keys or values: kept", kCatalogLogTag);
        return;
    }
    Log("Number table: keys " + JoinNumbers(*keys) + " values " + JoinNumbers(*values), kCatalogLogTag);
    if (keys->Count() != values->Count())
    {
        Log("Number table with keys and values of different lengths: kept", kCatalogLogTag);
        return;
    }
    m_NumberKeys->Clear();
    m_Numbers->Clear();
    for (int32_t i = 0; i < keys->Count(); ++i)
        if ((*keys)[i] != 0)
        {
            m_NumberKeys->Add(static_cast<int32_t>((*keys)[i]));
            m_Numbers->Add(static_cast<int32_t>((*values)[i]));
        }
}

int32_t GameCatalog::GetNumber(int32_t key)
{
    const int32_t index = m_NumberKeys->IndexOf(key);
    return index < 0 ? 0 : (*m_Numbers)[index];
}

KV_ENUM(TableState, kCoreNamespace, "TableState", kGameAssembly)
{
    e.Member("Free", TableState::Free);
    e.Member("Playing", TableState::Playing);
    e.Member("None", TableState::None);
}

KV_REFLECT(TableStates, kCoreNamespace, "TableStates", kGameAssembly) {}

TableStates* TableStates::get_Instance()
{
    return &GamePlatform::Singleton<TableStates>::get_Instance();
}

void TableStates::CheckNotNegative(int32_t table) const
{
    if (table < 0)
        sr::Throw<sr::ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
}

TableState TableStates::Get(int32_t table)
{
    CheckNotNegative(table);
    if (table < get_Count())
        return m_States[size_t(table)];
    Log("Table " + std::to_string(table) + " not among " + std::to_string(get_Count()) + " tables", "TableStates");
    return TableState::None;
}

void TableStates::Set(int32_t table, TableState state)
{
    CheckNotNegative(table);
    if (table < get_Count())
        m_States[size_t(table)] = state;
    else
        Log("Table " + std::to_string(table) + " not among " + std::to_string(get_Count()) + " tables", "TableStates");
}

void TableStates::Add(TableState state)
{
    m_States.push_back(state);
    Log("Table state added: " + EnumName(state), "TableStates");
}

void TableStates::Clear()
{
    m_States.clear();
    Log("Table states cleared", "TableStates");
}

KV_REFLECT(AccountDetails, kCoreNamespace, "AccountDetails", kGameAssembly)
{
    b.Trace(&AccountDetails::m_Texts);
}

sr::Ref<AccountDetails> AccountDetails::FromLoginReply(const LoginReplyRecord& reply)
{
    sr::Ref<AccountDetails> details = sr::New<AccountDetails>();
    const Text texts[kTextCount] = {
        RecordText(reply.detailText1),  RecordText(reply.credential),   RecordText(reply.detailText3),
        RecordText(reply.detailText4),  RecordText(reply.detailText5),  RecordText(reply.detailText6),
        RecordText(reply.detailText7),  RecordText(reply.detailText8),  RecordText(reply.detailText9),
        RecordText(reply.detailText10), RecordText(reply.detailText11), RecordText(reply.detailText12),
        RecordText(reply.detailText13), RecordText(reply.detailText14), RecordText(reply.detailText15),
        RecordText(reply.detailText16), RecordText(reply.detailText17)};
    for (int i = 0; i < kTextCount; ++i)
        details->m_Texts[size_t(i)] = texts[i];
    details->m_Numbers = {reply.detailNumber1, reply.detailNumber2, reply.detailNumber3, 0};
    return details;
}
} // namespace GameCore
