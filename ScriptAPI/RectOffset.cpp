// KolviEngine.RectOffset's sides: the record itself lives in the engine (made and freed beside the
// GUI contents); these read and write it.
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

int32_t RectOffset::get_left() { return InternalCalls::RectOffset_get_left(this); }
void RectOffset::set_left(int32_t value) { InternalCalls::RectOffset_set_left(this, value); }
int32_t RectOffset::get_right() { return InternalCalls::RectOffset_get_right(this); }
void RectOffset::set_right(int32_t value) { InternalCalls::RectOffset_set_right(this, value); }
int32_t RectOffset::get_top() { return InternalCalls::RectOffset_get_top(this); }
void RectOffset::set_top(int32_t value) { InternalCalls::RectOffset_set_top(this, value); }
int32_t RectOffset::get_bottom() { return InternalCalls::RectOffset_get_bottom(this); }
void RectOffset::set_bottom(int32_t value) { InternalCalls::RectOffset_set_bottom(this, value); }
int32_t RectOffset::get_horizontal() { return InternalCalls::RectOffset_get_horizontal(this); }
int32_t RectOffset::get_vertical() { return InternalCalls::RectOffset_get_vertical(this); }

} // namespace KolviEngine
