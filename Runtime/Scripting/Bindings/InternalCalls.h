#pragma once
// The engine side of every internal call: one declaration per row of the table
// (ICALL_<Class>_<Method>), and the registration that start-up runs before the script runtime
// initialises. A definition whose signature differs from its row does not link.
#include "ScriptAPI/ScriptTypes.h"

#define KV_ICALL KV_ICALL_DECLARE
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL

// Registers every row that has an engine side, in table order; LATER rows register nothing.
void RegisterAllInternalCalls();
