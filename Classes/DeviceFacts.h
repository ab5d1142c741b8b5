#pragma once
// The sandbox paths and device facts the engine asks the shell for (declared for the engine in
// Runtime/Player/iOS/ShellFunctions.h). Each answer that cannot change is read once and kept as
// a UTF-8 copy the shell never frees; a missing answer is null and is asked again next time.
#include <cstdint>

// Device generations of unknown phones, tablets and music players; 0 is an unknown device.
constexpr uint32_t kDeviceGenerationUnknownPhone = 10001;
constexpr uint32_t kDeviceGenerationUnknownPad = 10002;
constexpr uint32_t kDeviceGenerationUnknownPod = 10003;

// The generation of a hardware model text ("iPhone7,2"); 0 for null or an unknown family.
uint32_t DeviceGenerationFromModel(const char* model);
// The pixel density of a generation in dots per inch; 0 for an unknown generation.
float DeviceDpiFromGeneration(uint32_t generation);

extern "C" {
const char* ShellBundlePath();
const char* ShellLibraryPath();
const char* ShellCachesPath();
// The vendor identifier as a UUID text, or null.
const char* ShellVendorIdentifier();
// This platform has no advertising framework: no identifier, tracking off.
const char* ShellAdvertisingIdentifier();
bool ShellAdvertisingTrackingEnabled();
uint32_t ShellDeviceGeneration();
bool ShellIsGeneration27Or30();
}

// Forgets every kept answer (tests that change the device's facts).
void ResetDeviceFactsForTests();
