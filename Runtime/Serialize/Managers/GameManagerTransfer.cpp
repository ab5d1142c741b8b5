/*
 * Generates the object transfer functions of both manager bases by macro.
 */
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(GlobalGameManager)
KV_IMPLEMENT_OBJECT_TRANSFER(LevelGameManager)
