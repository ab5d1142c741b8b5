/*
 * Folds player updates into a list with one entry per id, in the order the ids first came since
 * the last emptying.
 */
#include "Game/Games/GemBoard/PlayerListData.h"

#include <algorithm>

#include "Game/Platform/Network/NetMessage.h"

namespace GemBoard
{
void PlayerListData::Apply(const GameTables::PlayerEntryUpdateRecord& update)
{
    // Emptying comes before the lookup, so a reset record still adds its own entry and the list
    // ends with one.
    if (update.reset == 1)
        Entries.clear();
    const GameTables::PlayerEntryRecord& record = update.entry;
    PlayerEntry entry{record.entryFlag, GamePlatform::MessageSerializer::BytesToString(record.name), record.amount, record.id};
    const auto listed = std::find_if(Entries.begin(), Entries.end(), [&](const PlayerEntry& e) { return e.id == entry.id; });
    if (listed == Entries.end())
        Entries.push_back(std::move(entry));
    else
    {
        listed->entryFlag = entry.entryFlag;
        listed->amount = entry.amount;
        listed->name = std::move(entry.name);
    }
}
} // namespace GemBoard
