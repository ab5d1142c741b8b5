/*
 * Registers the attribute class and its one private text field for reflection.
 */
#include "Game/Platform/Bridge/EnumDescription.h"

#include "Game/Platform/Threads/HostBehaviours.h"

namespace GamePlatform
{
KV_REFLECT(EnumDescription, "GamePlatform", "EnumDescription", kPlatformAssembly)
{
    KV_F(m_Text).Private();
}
} // namespace GamePlatform
