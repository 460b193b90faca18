// The test DLLs of the memory module's Windows tests (memmod_testdll.c), built
// by the same build and embedded in the test program (cmake/skin.cmake), each
// at the linker's default preferred address, which the tests rebase.
#pragma once

#include <cstddef>

namespace qvtest {

// Usual section alignment.
extern const unsigned char kTestDll[];
extern const std::size_t kTestDllSize;
// Section and file alignment 0x200.
extern const unsigned char kTestDllAlign200[];
extern const std::size_t kTestDllAlign200Size;
// The entry point answers 0 to the process attach.
extern const unsigned char kTestDllFailing[];
extern const std::size_t kTestDllFailingSize;

}  // namespace qvtest
