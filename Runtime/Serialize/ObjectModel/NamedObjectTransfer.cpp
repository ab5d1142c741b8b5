/*
 * Implements the object transfers of EditorExtension and NamedObject from the header's template
 * bodies.
 */
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(EditorExtension)
KV_IMPLEMENT_OBJECT_TRANSFER(NamedObject)
