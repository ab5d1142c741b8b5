/*
 * Applies the object transfer macro to Behaviour, whose body the header defines.
 */
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(Behaviour)
