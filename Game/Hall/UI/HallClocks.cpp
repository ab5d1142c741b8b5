#include "Game/Hall/UI/HallClocks.h"

#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
namespace
{
HallClocks::RealTime g_Real;
HallClocks::LocalTime g_Local;
} // namespace

float HallClocks::Real()
{
    return g_Real ? g_Real() : KolviEngine::Time::get_realtimeSinceStartup();
}

std::chrono::system_clock::time_point HallClocks::Local()
{
    return g_Local ? g_Local() : std::chrono::system_clock::now();
}

void HallClocks::Install(RealTime real, LocalTime local)
{
    g_Real = std::move(real);
    g_Local = std::move(local);
}
} // namespace GameHall::UI
