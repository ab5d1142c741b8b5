#pragma once
// The room connection of the path without the hall: the server tells the client who the user is
// and which room it is in (8/0, 10/0, 4/2); a keep-alive (1/2) takes the room login's place, and
// leaving the room ends the client.
#include "Game/Hall/Protocol/RoomClient.h"

namespace GameHall
{
class DirectRoomClient final : public RoomClient
{
    KV_CLASS(DirectRoomClient, RoomClient)
public:
    // Made on first use and kept; no quitting check.
    static sr::Ref<DirectRoomClient> get_Instance();
    // Disposes the instance when there is one; the next `get_Instance` makes a new one.
    static void DisposeInstance();
    static bool HasInstance();

    DirectRoomClient();
    // 150/3, the stand-up when seated, then the client is disposed.
    void LeaveRoom() override;

protected:
    void OnReady(bool ok) override;
    void OnConnectionChanged(bool connected) override;

private:
    void OnEntry(const GamePlatform::NetMessage& message);
    void OnUserUpdate(const GamePlatform::NetMessage& message);
    void OnSignal(const GamePlatform::NetMessage& message);
};
} // namespace GameHall
