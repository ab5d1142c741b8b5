#pragma once
// The gem game's player list as the administration panel shows it: whether the player may
// administer (59 says so) and the entries 96 brings, one per id. Made on first use; main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Games/AdminRecords.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GemBoard
{
struct PlayerEntry
{
    uint8_t entryFlag = 0;
    std::u16string name;
    int64_t amount = 0;
    int32_t id = 0;
};

class PlayerListData : public GamePlatform::Singleton<PlayerListData>
{
public:
    bool AdminFlag = false;
    std::vector<PlayerEntry> Entries;

    // A 96: `reset` 1 empties the list first; the entry of an id already listed is updated in
    // place (flag, amount, name), a new id is appended.
    void Apply(const GameTables::PlayerEntryUpdateRecord& update);

private:
    friend class GamePlatform::Singleton<PlayerListData>;
    PlayerListData() = default;
};
} // namespace GemBoard
