#include "Game/Hall/Protocol/HallEvents.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameHall
{
KV_REFLECT(LogonResultEvent, "Kolvi.Game.Hall", "LogonResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(AccountResultEvent, "Kolvi.Game.Hall", "AccountResultEvent", GameCore::kGameAssembly)
{
    KV_F(Account);
    KV_F(PasswordDigest);
}
KV_REFLECT(RoomLoginResultEvent, "Kolvi.Game.Hall", "RoomLoginResultEvent", GameCore::kGameAssembly) {}
KV_REFLECT(TableSnapshotEvent, "Kolvi.Game.Hall", "TableSnapshotEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomChatEvent, "Kolvi.Game.Hall", "RoomChatEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(VoiceMessageEvent, "Kolvi.Game.Hall", "VoiceMessageEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeAEvent, "Kolvi.Game.Hall", "TableNoticeAEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeBEvent, "Kolvi.Game.Hall", "TableNoticeBEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeDEvent, "Kolvi.Game.Hall", "TableNoticeDEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(TableNoticeEEvent, "Kolvi.Game.Hall", "TableNoticeEEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticeValueEvent, "Kolvi.Game.Hall", "RoomNoticeValueEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticeTextEvent, "Kolvi.Game.Hall", "RoomNoticeTextEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticeStateEvent, "Kolvi.Game.Hall", "RoomNoticeStateEvent", GameCore::kGameAssembly) { KV_F(Text); }
KV_REFLECT(RoomNoticePairEvent, "Kolvi.Game.Hall", "RoomNoticePairEvent", GameCore::kGameAssembly) { KV_F(Text); }

std::string AccountResultEvent::Describe()
{
    // The digest is a credential: only the account goes into the log text.
    return ResultEvent::Describe() + " " + (Account ? Account->ToUtf8() : std::string());
}

void AccountResultEvent::Dispose()
{
    ResultEvent::Dispose();
    Account = nullptr;
    PasswordDigest = nullptr;
}

std::string RoomLoginResultEvent::Describe()
{
    return ResultEvent::Describe() + (Finished ? " finished" : "");
}

void PostIfDispatcherExists(sr::Ref<GameCore::GameEvent> event)
{
    using Bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>;
    if (Bus::Exists())
        Bus::get_Instance()->Post(std::move(event));
}
} // namespace GameHall
