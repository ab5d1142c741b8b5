/*
 * Keeps the meta flags of nested fields on a stack whose bottom entry is 0, so the outermost pop
 * still finds a value to restore.
 */
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

RemapTransfer::RemapTransfer(uint32_t flags, GenerateIDFunctor* functor, bool writeBack)
    : TransferBase(flags), m_Functor(functor), m_MetaFlagStack(kMemSerialization), m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void RemapTransfer::PushMetaFlag(uint32_t flags)
{
    m_CurrentMetaFlags |= flags;
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void RemapTransfer::PopMetaFlag()
{
    m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}
