/*
 * Applies the object-transfer macro to both transform classes, whose template bodies come from the
 * header.
 */
#include "Runtime/Serialize/ObjectModel/TransformTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(Transform)
KV_IMPLEMENT_OBJECT_TRANSFER(UI::RectTransform)
