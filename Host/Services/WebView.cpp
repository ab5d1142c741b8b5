#include "Host/Services/WebView.h"

#include <atomic>

namespace services::web
{
namespace
{
std::atomic<bool> g_StatusBarHidden{false};
} // namespace

void SetStatusBarHidden(bool hidden)
{
    g_StatusBarHidden = hidden;
}

bool IsStatusBarHidden()
{
    return g_StatusBarHidden;
}

} // namespace services::web
