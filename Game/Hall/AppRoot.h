#pragma once
// The application root's least form: its quitting flag, set before the application is asked to
// quit and read by the singleton getters, which give nothing from then on.
#include <atomic>

namespace GameHall
{
class AppRoot
{
public:
    static bool IsQuitting() { return s_Quitting.load(std::memory_order_acquire); }
    static void SetQuitting(bool quitting) { s_Quitting.store(quitting, std::memory_order_release); }

private:
    static inline std::atomic<bool> s_Quitting{false};
};
} // namespace GameHall
