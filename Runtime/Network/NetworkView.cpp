#include "Runtime/Network/NetworkView.h"

#include "Runtime/Network/NetworkManager.h"

void NetworkView::AddToManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->AddView(*this, m_StateSynchronization != 0);
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveView(*this);
}
