/* A DLL for the memory module's Windows tests, built without the C runtime by
 * the same toolchain in several forms (cmake/skin.cmake): with the usual
 * section alignment, with a section alignment of 0x200, and with an entry point
 * that refuses the attach (QV_TESTDLL_ENTRY_FAILS). The tests give each copy
 * its preferred address at run time (memory_module_wintest.cpp).
 *
 * The entry point appends 'A' (process attach) or 'D' (process detach) to the
 * environment variable QV_MEMMOD_EVENTS and writes the module handle it was
 * given into QV_MEMMOD_INSTANCE (hexadecimal), so that a test sees the calls
 * also when the image is gone. Imports: kernel32 and user32.
 */
#include <windows.h>

void* memset(void* dest, int value, size_t count) {
    unsigned char* p = (unsigned char*)dest;
    while (count--) *p++ = (unsigned char)value;
    return dest;
}

__declspec(dllexport) int qvTestValue = 1234;

/* Pointers stored in the image: relocated values. */
static int* volatile g_valueAddress = &qvTestValue;
static const char* volatile g_greeting = "memory module";
static HINSTANCE g_instance;

static void appendEvent(char event) {
    char events[64];
    DWORD n = GetEnvironmentVariableA("QV_MEMMOD_EVENTS", events, sizeof(events));
    if (n >= sizeof(events) - 1) n = 0;
    events[n] = event;
    events[n + 1] = 0;
    SetEnvironmentVariableA("QV_MEMMOD_EVENTS", events);
}

static void recordInstance(HINSTANCE instance) {
    char text[2 * sizeof(void*) + 1];
    ULONG_PTR v = (ULONG_PTR)instance;
    int i;
    for (i = (int)(2 * sizeof(void*)) - 1; i >= 0; --i, v >>= 4)
        text[i] = "0123456789abcdef"[v & 15];
    text[2 * sizeof(void*)] = 0;
    SetEnvironmentVariableA("QV_MEMMOD_INSTANCE", text);
}

BOOL WINAPI TestDllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        recordInstance(instance);
        appendEvent('A');
#ifdef QV_TESTDLL_ENTRY_FAILS
        return FALSE;
#endif
    } else if (reason == DLL_PROCESS_DETACH) {
        appendEvent('D');
    }
    return TRUE;
}

__declspec(dllexport) int* WINAPI qvTestValueAddress(void) { return g_valueAddress; }
__declspec(dllexport) const char* WINAPI qvTestGreeting(void) { return g_greeting; }
__declspec(dllexport) HINSTANCE WINAPI qvTestInstance(void) { return g_instance; }
__declspec(dllexport) int WINAPI qvTestAdd(int a, int b) { return a + b; }
__declspec(dllexport) BOOL WINAPI qvTestIsWindow(HWND hwnd) { return IsWindow(hwnd); }
