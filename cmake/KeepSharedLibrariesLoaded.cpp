// Linked into every executable of an AddressSanitizer tree only. A system library that the
// process loads and unloads again (the Mesa driver behind each EGL display) can keep blocks it
// never frees; once it is unloaded LeakSanitizer can no longer name it, so its leaks match no
// suppression. With unloading turned into a no-op the library stays mapped to the end and its
// blocks stay reachable from its own data, as in a process that never unloads it.
extern "C" int dlclose(void*)
{
    return 0;
}
