#include "Runtime/Files/Downloads/DownloadHandler.h"

namespace Networking
{
void DownloadHandler::Release()
{
    // A full barrier: the destroying thread sees every write the other owners made before theirs.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        return;
    this->~DownloadHandler();
    FreeMemory(this, kMemWebRequest);
}
} // namespace Networking
