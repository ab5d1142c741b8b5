#pragma once
// A failed kit call is logged as "file(line) : Error executing <call> (<the kit's text>)", and the
// caller goes on with what it has.
#include <cstdint>

#include "Host/SoundKit/SoundResult.h"

void LogKitError(const char* file, int32_t line, const char* expression, const char* text, int32_t instanceID = 0);
// Logs the result when it is a failure; answers it.
soundkit::Result CheckKitResult(soundkit::Result result, const char* file, int32_t line, const char* expression);

#define KV_KIT_CHECK(expression) ::CheckKitResult((expression), __FILE__, __LINE__, #expression)
