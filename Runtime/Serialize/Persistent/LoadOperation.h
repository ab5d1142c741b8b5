#pragma once
// The loading queue's operation that loads a list of objects: the loading thread reads them
// through the persistent manager, the main thread makes them live in time slices. Textures
// whose upload to the graphics device is still in flight are held back, not waited for.
#include <cstdint>
#include <vector>

#include "Runtime/Serialize/Persistent/AsyncOperation.h"
#include "Runtime/Serialize/Persistent/IntegrationQueue.h"

// What the loading queue asks the graphics device about texture uploads. Until the device
// installs its own, nothing is ever pending.
class AsyncUploadQuery
{
public:
    struct PendingUpload
    {
        void* upload = nullptr;
        // 0 when there is none.
        uint64_t ticket = 0;
    };

    virtual ~AsyncUploadQuery() = default;
    virtual PendingUpload GetPendingUpload(Object& texture);
    virtual bool IsUploadFinished(void* upload, uint64_t ticket);
};

// Null restores the query that reports nothing pending.
void SetAsyncUploadQuery(AsyncUploadQuery* query);
AsyncUploadQuery& GetAsyncUploadQuery();

// Milliseconds from a start taken with GetMachineClock, rounded down.
uint64_t GetMillisecondsSince(uint64_t startTicks);

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(std::vector<int32_t> instanceIDs);

    void Perform() override;
    bool IntegrateTimeSliced(int32_t budgetMilliseconds) override;
    void IntegrateMainThread() override;

protected:
    struct UploadRecord
    {
        void* upload;
        uint64_t ticket;
        int32_t instanceID;
    };
    struct IntegrationQueues
    {
        IntegrationQueue<int32_t> objects{4096};
        IntegrationQueue<UploadRecord> uploads{32768};
        // The textures queued in uploads (loading thread only): the integration list Perform
        // adds at its end must not make them live before their upload is done.
        std::vector<int32_t> heldBack;
    };

    // Called on the loading thread for every object read.
    static void ClassifyLoadedObject(Object& object, void* queues);

    // The objects Perform loads; freed when it is done.
    std::vector<int32_t> m_InstanceIDs;
    IntegrationQueues m_Queues;
};
