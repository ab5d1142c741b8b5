#pragma once
// The physics kit's reports into the engine log, from any thread the kit uses: debug information
// as a plain line without a file and then as an error with the kit's file and line, debug and
// performance warnings not at all, everything else as an error with the kit's file and line.
#include "Host/PhysicsKit/Foundation.h"

class ErrorStream : public physicskit::ErrorCallback
{
public:
    void reportError(physicskit::ErrorCode code, const char* message, const char* file, int line) override;
};

// The process's one error stream.
ErrorStream& GetKitErrorStream();
