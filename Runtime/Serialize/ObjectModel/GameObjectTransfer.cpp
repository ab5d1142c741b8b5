/*
 * Applies the object transfer macro to Component and GameObject, defined in the header.
 */
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(Kolvi::Component)
KV_IMPLEMENT_OBJECT_TRANSFER(Kolvi::GameObject)
