#pragma once
// Deleting objects in batches: the calling thread runs the first half of each object's
// destruction (out of the instance-identifier map, class clean-up) under the map's lock, and
// the thread "BatchDeleteObjects" runs the destructors and frees the memory, so a deleted
// object is never visible in the map while its memory is being freed. Without the thread
// (before engine start, after shutdown) the caller frees the batch itself.
#include <cstdint>

class Object;

struct DeleteBatch
{
    static constexpr int32_t kMaxObjects = 256;

    int32_t capacity = 0;
    int32_t length = 0;
    Object** objects = nullptr;
};

void StartBatchDeleteObjects();
// Frees what is queued, then ends the thread.
void StopBatchDeleteObjects();
bool IsBatchDeleteThreadRunning();

// A batch of min(count, 256) empty slots.
DeleteBatch BeginDeleteBatch(int32_t count);
// Prepares every listed object for destruction and hands the batch to the thread.
void EndDeleteBatch(DeleteBatch& batch);
// Deletes the live objects of the identifiers (nothing is loaded; unknown ones are skipped).
void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count);
// Returns once the thread has freed every batch handed to it so far.
void WaitForBatchDeleteToFinish();
