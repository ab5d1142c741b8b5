#pragma once
// The hall's list request (136/8): the reply, one record of a value, a text, four names, four
// numbers and a time, is posted as it came for the list panel.
#include <cstdint>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/Main136Records.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
// 0x80000017 ListEvent: the decoded list reply.
class ListEvent final : public GameCore::KeyedEvent<GameCore::EventId, GameCore::EventId::HallRecord>
{
    KV_CLASS(ListEvent, GameCore::GameEvent)
public:
    MSG_GP_S_LIST_RES List{};

protected:
    std::string DescribeFields() override;
};

class ListService final : public sr::Object
{
    KV_CLASS(ListService, sr::Object)
public:
    static constexpr int32_t kListSub = 8;

    static ListService& get_Instance();

    // Main thread: sends the signed-in user's id as 136/8 on the hall client of the moment and
    // listens for the reply there.
    void Request();
    void OnList(const GamePlatform::NetMessage& message);
};
} // namespace GameHall
