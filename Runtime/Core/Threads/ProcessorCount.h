#pragma once
// The number of processors, as the system reports it unless a test set its own.

// Never less than 1.
int GetProcessorCount();

// The processors the process may run on: the system's count less those its affinity mask (a
// pinned process, a container's share) leaves out. A count a test has set stands as it is.
int GetUsableProcessorCount();

// Makes GetProcessorCount and GetUsableProcessorCount answer count; 0 restores the system's.
void SetProcessorCountOverride(int count);
