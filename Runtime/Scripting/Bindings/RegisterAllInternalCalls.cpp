#include "Runtime/Scripting/Bindings/InternalCalls.h"

// The generated bodies of the ZERO and NOOP rows (their parameters go unused by design).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define KV_ICALL KV_ICALL_GENERATE
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL
#pragma GCC diagnostic pop

void RegisterAllInternalCalls()
{
#define KV_ICALL KV_ICALL_REGISTER
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL
}
