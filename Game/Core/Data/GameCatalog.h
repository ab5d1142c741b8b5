#pragma once
// The hall's small stores: the game kinds and games the lobby offers with the player's number
// table (`GameCatalog`), one state byte per table of the player's room (`TableStates`) and the
// player's account details from the login reply (`AccountDetails`).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Data/HallRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameCore
{
class IGameKindInfo : public sr::Object
{
    KV_CLASS(IGameKindInfo, sr::Object)
public:
    virtual sr::Ref<sr::String> get_Name() = 0;
    virtual int32_t get_KindId() = 0;
    virtual std::string Describe() = 0;
};

class GameKindInfo final : public IGameKindInfo
{
    KV_CLASS(GameKindInfo, IGameKindInfo)
public:
    static sr::Ref<GameKindInfo> FromRecord(const GameKindRecord& record);
    sr::Ref<sr::String> get_Name() override { return m_Name; }
    int32_t get_KindId() override { return m_KindId; }
    std::string Describe() override;

private:
    int32_t m_KindId = 0;
    sr::Ref<sr::String> m_Name = sr::String::Empty();
};

class IGameInfo : public sr::Object
{
    KV_CLASS(IGameInfo, sr::Object)
public:
    virtual int32_t get_KindId() = 0;
    virtual int32_t get_GameId() = 0;
    virtual sr::Ref<sr::String> get_Name() = 0;
    virtual int32_t get_Extra() = 0;
    virtual sr::Ref<sr::String> get_VersionText() = 0;
    virtual bool IsAvailable() = 0;
    virtual std::string Describe() = 0;
};

class GameInfo final : public IGameInfo
{
    KV_CLASS(GameInfo, IGameInfo)
public:
    static sr::Ref<GameInfo> FromRecord(const GameEntryRecord& record);
    int32_t get_KindId() override { return m_KindId; }
    int32_t get_GameId() override { return m_GameId; }
    sr::Ref<sr::String> get_Name() override { return m_Name; }
    int32_t get_Extra() override { return m_Extra; }
    sr::Ref<sr::String> get_VersionText() override { return m_VersionText; }
    bool IsAvailable() override { return true; }
    std::string Describe() override;
    uint32_t VersionMajor() const { return m_Version >> 16; }
    uint32_t VersionMinor() const { return m_Version & 0xFFFF; }

private:
    int32_t m_KindId = 0;
    int32_t m_GameId = 0;
    int32_t m_Extra = 0;
    uint32_t m_Version = 0;
    sr::Ref<sr::String> m_Name = sr::String::Empty();
    sr::Ref<sr::String> m_VersionText = sr::String::Empty();
};

class GameCatalog final : public sr::Object
{
    KV_CLASS(GameCatalog, sr::Object)
public:
    static GameCatalog* get_Instance();
    GameCatalog();

    void AddKind(sr::Ref<IGameKindInfo> kind);
    void AddGame(sr::Ref<IGameInfo> game);
    int32_t IndexOfKind(int32_t kindId);
    int32_t IndexOfGame(int32_t gameId);
    sr::Ref<IGameKindInfo> FindKind(int32_t kindId);
    sr::Ref<IGameInfo> FindGame(int32_t gameId);
    sr::Ref<IGameInfo> FindGameByKind(int32_t kindId);
    int32_t GetGameCount() { return m_Games->Count(); }
    sr::Ref<IGameInfo> GetGameAt(int32_t position);
    // Replaces the number table by the pairs whose key is not 0; arrays of different lengths (or
    // none) keep the table.
    void SetNumbers(sr::Array<uint32_t>* keys, sr::Array<uint32_t>* values);
    int32_t GetNumber(int32_t key);
    // The number table's keys in their order.
    int32_t GetNumberKeyCount() { return m_NumberKeys->Count(); }
    int32_t GetNumberKeyAt(int32_t index) { return (*m_NumberKeys)[index]; }

private:
    sr::Ref<sr::List<sr::Ref<IGameKindInfo>>> m_Kinds;
    sr::Ref<sr::List<sr::Ref<IGameInfo>>> m_Games;
    sr::Ref<sr::List<int32_t>> m_NumberKeys;
    sr::Ref<sr::List<int32_t>> m_Numbers;
};

enum class TableState : uint8_t
{
    Free = 0,
    Playing = 4,
    None = 255,
};
KV_ENUM_DECL(TableState);

class TableStates final : public sr::Object
{
    KV_CLASS(TableStates, sr::Object)
public:
    static TableStates* get_Instance();

    // 255 (and a log line) for a table not in the list; a negative table is a usage error.
    TableState Get(int32_t table);
    void Set(int32_t table, TableState state);
    void Add(TableState state);
    void Clear();
    int32_t get_Count() const { return static_cast<int32_t>(m_States.size()); }

private:
    void CheckNotNegative(int32_t table) const;
    std::vector<TableState> m_States;
};

// The player's account texts and numbers from the login reply.
class AccountDetails final : public sr::Object
{
    KV_CLASS(AccountDetails, sr::Object)
public:
    static constexpr int kTextCount = 17;
    static sr::Ref<AccountDetails> FromLoginReply(const LoginReplyRecord& reply);

    // Texts 1 to 17 in the order of the login reply (every one but text 15 has a getter).
    sr::Ref<sr::String> GetText(int index) const { return m_Texts[index - 1]; }
    void SetText(int index, sr::Ref<sr::String> text) { m_Texts[index - 1] = std::move(text); }
    int32_t Number(int index) const { return m_Numbers[index - 1]; }
    bool IsNumberOne(int index) const { return m_Numbers[index - 1] == 1; }
    void SetNumber(int index, int32_t value) { m_Numbers[index - 1] = value; }
    bool IsFlagOne(int index) const { return m_Flags[index - 1] == 1; }
    void SetFlag(int index, uint8_t value) { m_Flags[index - 1] = value; }

private:
    sr::Vector<sr::Ref<sr::String>> m_Texts = sr::Vector<sr::Ref<sr::String>>(kTextCount);
    std::array<int32_t, 4> m_Numbers{};
    std::array<uint8_t, 2> m_Flags{};
};

// A count and an index: the index only while the count is not 0.
struct OptionalIndex
{
    int32_t count = 0;
    int32_t index = -1;
    bool HasIndex() const { return count != 0; }
    int32_t IndexOrNone() const { return HasIndex() ? index : -1; }
};
} // namespace GameCore
