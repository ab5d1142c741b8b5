#pragma once
// The sound kit's memory through the engine's allocator: each kind the kit asks for under its
// own label (the kit's general memory, streams, samples, DSP blocks). The audio manager installs
// these callbacks before it makes the kit's system.
#include "Host/SoundKit/KitMemory.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

MemoryLabel KitMemoryLabel(soundkit::MemoryType type);
const soundkit::MemoryCallbacks& GetKitMemoryCallbacks();
