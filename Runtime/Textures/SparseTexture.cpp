/*
 * Serializes the texture's stored settings and gives up its device texture. Destruction and
 * cleanup both go through UnloadFromGfxDevice, which clears m_Created, so whichever runs second
 * deletes nothing.
 */
#include "Runtime/Textures/SparseTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

SparseTexture::~SparseTexture()
{
    // Inside a destructor the virtual call resolves to this class's own version.
    UnloadFromGfxDevice(true);
}

void SparseTexture::Cleanup()
{
    UnloadFromGfxDevice(true);
    Super::Cleanup();
}

void SparseTexture::UnloadFromGfxDevice(bool)
{
    // Without a device only the flag is cleared.
    if (m_Created && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    m_Created = false;
}

template <class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
KV_IMPLEMENT_OBJECT_TRANSFER(SparseTexture)
