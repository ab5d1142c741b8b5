/*
 * Keeps a list of buffers per event index and counts one reference for each entry, so a buffer
 * added twice is held twice. Methods that take an event index treat one outside the created range
 * as having no list. Create and Destroy handle only the lists themselves, so RemoveAll has to run
 * before either while entries exist.
 */
#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"

#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"

void CommandBufferEventLists::Create(int32_t eventCount)
{
    m_Lists.clear();
    // A negative count gives no lists; cast straight to size_t, -1 would ask for a huge number.
    m_Lists.resize(size_t(eventCount > 0 ? eventCount : 0), BufferList(kMemDynamicArray));
}

void CommandBufferEventLists::Copy(const CommandBufferEventLists& source)
{
    RemoveAll();
    Create(source.GetEventCount());
    // The reference a new buffer is created with becomes the list's own, so no Retain follows.
    for (size_t event = 0; event < m_Lists.size(); ++event)
        for (const RenderingCommandBuffer* buffer : source.m_Lists[event])
            m_Lists[event].push_back(KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, *buffer));
}

void CommandBufferEventLists::RemoveAll()
{
    for (BufferList& list : m_Lists)
    {
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseReference();
        // The swap moves the old storage into a local, which frees it at the end of each pass.
        BufferList emptied(kMemDynamicArray);
        list.swap(emptied);
    }
}

void CommandBufferEventLists::Destroy()
{
    dynamic_array<BufferList> emptied(kMemDynamicArray);
    m_Lists.swap(emptied);
}

CommandBufferEventLists::BufferList* CommandBufferEventLists::ListFor(int32_t event)
{
    return event >= 0 && size_t(event) < m_Lists.size() ? &m_Lists[size_t(event)] : nullptr;
}

const CommandBufferEventLists::BufferList& CommandBufferEventLists::GetCommandBuffers(int32_t event) const
{
    static const BufferList kEmpty(kMemDynamicArray);
    return event >= 0 && size_t(event) < m_Lists.size() ? m_Lists[size_t(event)] : kEmpty;
}

void CommandBufferEventLists::AddCommandBuffer(int32_t event, RenderingCommandBuffer& buffer)
{
    BufferList* list = ListFor(event);
    if (!list)
        return;
    // Retained first and given back if the append fails, so the count matches the entries either
    // way.
    buffer.Retain();
    if (!list->push_back(&buffer))
        buffer.ReleaseReference();
}

void CommandBufferEventLists::RemoveCommandBuffer(int32_t event, const RenderingCommandBuffer& buffer)
{
    BufferList* list = ListFor(event);
    if (!list)
        return;
    // Compacts in place and keeps the order: removing A from A, B, A releases A twice, moves B to
    // slot 0 and shrinks the list to 1.
    size_t kept = 0;
    for (RenderingCommandBuffer* entry : *list)
    {
        if (entry == &buffer)
            entry->ReleaseReference();
        else
            (*list)[kept++] = entry;
    }
    list->resize(kept);
}

void CommandBufferEventLists::RemoveCommandBuffers(int32_t event)
{
    BufferList* list = ListFor(event);
    if (!list)
        return;
    for (RenderingCommandBuffer* buffer : *list)
        buffer->ReleaseReference();
    list->clear();
}

void CommandBufferEventLists::ExecuteEvent(int32_t event, PassApplyContext& context)
{
    BufferList* list = ListFor(event);
    if (!list)
        return;
    // Indexed: a buffer's draws may reach code that changes the list.
    for (size_t index = 0; index < list->size(); ++index)
        (*list)[index]->Execute(context);
}

void CommandBufferEventLists::ReleaseAllTemporaries()
{
    for (BufferList& list : m_Lists)
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseTemporaries();
}
