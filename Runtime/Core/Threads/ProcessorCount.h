#pragma once
// The number of processors, as the system reports it unless a test set its own.

// Never less than 1.
int GetProcessorCount();

// Makes GetProcessorCount answer count; 0 restores the system's count.
void SetProcessorCountOverride(int count);
