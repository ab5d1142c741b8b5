#pragma once
// A report of the kit at the place it was found, through the live foundation's error level.
#include "Host/PhysicsKit/Foundation.h"

#define KIT_REPORT(code, message) ::physicskit::GetFoundation()->error((code), __FILE__, __LINE__, (message))
