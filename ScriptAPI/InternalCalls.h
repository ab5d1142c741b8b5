#pragma once
// The script-side call slot of every internal call, one per row of the table: a slot resolves its
// engine function by full name on first use, then calls it directly; an unregistered name raises
// MissingMethodException with that name on every call. KolviEngine::InternalCalls::Screen_get_width
// is the slot of "KolviEngine.Screen::get_width()".
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::InternalCalls {

#define KV_ICALL KV_ICALL_SLOT
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL

} // namespace KolviEngine::InternalCalls
