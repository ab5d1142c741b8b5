#pragma once
// The game's script assembly: the core, the hall and the table games register their classes in it.
namespace GameCore
{
inline constexpr const char* kGameAssembly = "KolviGame.dll";
inline constexpr const char* kCoreNamespace = "Kolvi.Game";
} // namespace GameCore
