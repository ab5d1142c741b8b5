#include "Runtime/Core/Threads/MainThreadWorkQueue.h"

#include "Runtime/Core/Utilities/RuntimeStatic.h"

MainThreadWorkQueue::MainThreadWorkQueue() : m_Queue(kMemMessageLoop), m_Nodes(kNodesMadeInAdvance, kMemMessageLoop)
{
}

MainThreadWorkQueue::~MainThreadWorkQueue()
{
    while (MainThreadWorkItem* item = TakeNext())
        KV_DELETE(item, kMemMessageLoop);
}

bool MainThreadWorkQueue::Enqueue(MainThreadWorkItem* item)
{
    AtomicNode* node = m_Queue.IsValid() ? m_Nodes.Take() : nullptr;
    if (!node)
    {
        KV_DELETE(item, kMemMessageLoop);
        return false;
    }
    node->SetData(0, item);
    m_Queue.Enqueue(node);
    return true;
}

void MainThreadWorkQueue::Drain()
{
    while (MainThreadWorkItem* item = TakeNext())
    {
        item->Perform();
        KV_DELETE(item, kMemMessageLoop);
    }
}

MainThreadWorkItem* MainThreadWorkQueue::TakeNext()
{
    if (!m_Queue.IsValid())
        return nullptr;
    AtomicNode* node = m_Queue.Dequeue();
    if (!node)
        return nullptr;
    MainThreadWorkItem* item = static_cast<MainThreadWorkItem*>(node->GetData(0));
    m_Nodes.GiveBack(node);
    return item;
}

namespace
{
constinit RuntimeStatic<MainThreadWorkQueue> g_MainThreadWorkQueue(kMemMessageLoop);
// Joins the start-up list during static initialisation; the queue is built in the initialise
// pass, or on first use when that has not run yet.
const bool g_MainThreadWorkQueueRegistered =
    (g_MainThreadWorkQueue.Initialize(nullptr, nullptr, kRuntimeStaticConstructAtInitialize, 0), true);
} // namespace

MainThreadWorkQueue& GetMainThreadWorkQueue()
{
    return *g_MainThreadWorkQueue.Get();
}
