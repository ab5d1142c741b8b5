/*
 * Registers the connection interface and the session for reflection, and gets the one session from
 * the platform library's singleton.
 */
#include "Game/Hall/Services/GameSession.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall
{
KV_REFLECT(IGameConnection, "Kolvi.Game.Hall", "IGameConnection", GameCore::kGameAssembly) {}

KV_REFLECT(GameSession, "Kolvi.Game.Hall", "GameSession", GameCore::kGameAssembly)
{
    // Registers the held connection as a private field.
    KV_F(m_Connection).Private();
}

GameSession* GameSession::get_Instance()
{
    return &GamePlatform::Singleton<GameSession>::get_Instance();
}
} // namespace GameHall
