#pragma once
// The OpenGL ES device's platform layer on this system: the device owns no context here, the
// shell creates them with its display surfaces. These functions pick up the shell's contexts when
// the device initialises, make the rendering context current when the device takes or gives up
// the thread, answer the device's validity questions, present through the shell and keep the
// record of the full-screen copy. All on the main thread.
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

class EAGLContext;
class GfxDevice;

// Stores the shell's context, lets the shell create the main display's surface record, takes the
// main display's context (else the render context) as the rendering context and makes it current,
// and empties the copy's record.
void CreateMainContextGLES();
// The shell's contexts stay valid for the process.
bool IsContextValidGLES();
// Nothing to recover: clears the reset flag and returns true.
bool HandleInvalidContextGLES(bool* reset);
// Makes the rendering context current, asking the shell for it while none is stored; false when
// the shell has none.
bool AcquireContextGLES();
// Makes no context current.
void ReleaseContextGLES();
EAGLContext* CurrentContextGLES();
// The context the shell made when it selected the interface (stored by CreateMainContextGLES);
// display surfaces share its objects.
EAGLContext* GetShellContextGLES();
// Hands the device's finished frame to the shell: the frame record from the player loop's phase
// timings and the device's counters, then ShellPresent.
void PresentGLES(const GfxDevice& device);
// The copy's opaque blit program, built on first use on the current context.
BlitProgramGLES& PrepareBlitterGLES();
// Deletes the copy's program and buffers and empties the record.
void DestroyBlitterGLES();

// Installs the present into the device's platform seams (all a device of its own context needs).
void InstallPresentGLES();
// Installs the present and the context functions and registers the OpenGL ES device as the
// registry's back end of the OpenGL kinds: the device then renders on the shell's contexts when
// the shell has them.
void InstallContextGLES();
