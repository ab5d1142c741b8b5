#pragma once
// What the rendering-interface selection asks of the platform: OpenGL ES contexts, and
// frameworks that are loaded by path and whose functions are looked up by name in the running
// process (the Metal framework is absent on most systems, and on this one). The process uses the
// platform's own; a test puts one of its own in place.
#include <memory>

#include "Host/EAGL/EAGLContext.h"

class RenderingPlatform
{
public:
    virtual ~RenderingPlatform() = default;
    // Null when the level cannot be had.
    virtual std::shared_ptr<EAGLContext> CreateContext(EAGLRenderingAPI api);
    // The loaded framework, or null when there is none at `path` or it does not load.
    virtual void* LoadFramework(const char* path);
    virtual void UnloadFramework(void* framework);
    // A function of the running process (with every framework loaded so far), or null. The Metal
    // framework's device function gives the address of a shared device reference (the double's).
    virtual void* FindFunction(const char* name);

    // The platform in use; Set with null goes back to the platform's own.
    static RenderingPlatform& Current();
    static void Set(RenderingPlatform* platform);
};

// Forgets the selection and everything it created, and the frame loop's input setting and first-frame
// date, so both can run again (tests only).
void ResetRenderingSelection();
