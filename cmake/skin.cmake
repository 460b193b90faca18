# The skin library, the data the program carries for its skin, and the test
# DLLs of the memory module's Windows tests. Included at the end of the
# top-level CMakeLists.txt, which only the Windows builds reach.
#
# The skin library (src/winui/skin) and the test DLLs are DLLs without the C runtime:
# their own entry point, exports by their plain names, imports of system DLLs
# only, so that an image mapped by the memory module needs nothing more than
# what the memory module does.

# qv_add_bare_dll(<target> <entry point> <sources>...): such a DLL, stripped.
function(qv_add_bare_dll target entry)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
  # No calls into a runtime: no stack probes, no stack protector, and no loops
  # turned into calls of memset and memcpy (which the DLL defines itself).
  target_compile_options(${target} PRIVATE -ffreestanding -fno-stack-protector
                         -fno-tree-loop-distribute-patterns -mno-stack-arg-probe)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # No DWARF unwind tables, which nothing would read without a runtime.
    target_compile_options(${target} PRIVATE -fno-asynchronous-unwind-tables)
    set(entry_symbol "_${entry}@12")  # stdcall, three arguments
  else()
    set(entry_symbol "${entry}")
  endif()
  target_link_options(${target} PRIVATE -nostdlib -s -Wl,--entry=${entry_symbol} -Wl,--kill-at)
  target_link_libraries(${target} PRIVATE kernel32 user32 gdi32)
endfunction()

# qv_embed(<output .cpp> <include> <namespace> <dependencies> <name>=<file>...):
# a build step that writes the files' bytes into a C++ source (tools/embed_bytes.cmake).
function(qv_embed output include namespace depends)
  list(JOIN ARGN "|" entries)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DINCLUDE=${include} -DNAMESPACE=${namespace}
            -DENTRIES=${entries} -P ${CMAKE_SOURCE_DIR}/tools/embed_bytes.cmake
    DEPENDS ${depends} ${CMAKE_SOURCE_DIR}/tools/embed_bytes.cmake
    COMMENT "Embedding ${namespace} data in ${output}"
    VERBATIM)
endfunction()

# The skin library and the skin file, carried by the program.
qv_add_bare_dll(qv_skin SkinLibraryEntry ${CMAKE_SOURCE_DIR}/src/winui/skin/skin_library.c
                ${CMAKE_SOURCE_DIR}/src/winui/skin/skin_paint.c)
set_target_properties(qv_skin PROPERTIES OUTPUT_NAME qvskin)
set(QV_SKIN_FILE ${CMAKE_SOURCE_DIR}/src/winui/skin/default.qvskin)
set(QV_SKIN_GENERATED ${CMAKE_BINARY_DIR}/generated/skin_data.cpp)
qv_embed(${QV_SKIN_GENERATED} winui/skin_data.h qv "qv_skin;$<TARGET_FILE:qv_skin>;${QV_SKIN_FILE}"
         "kSkinLibraryImage=$<TARGET_FILE:qv_skin>" "kSkinData=${QV_SKIN_FILE}")
target_sources(qvwin_winui PRIVATE ${QV_SKIN_GENERATED})

# The test DLLs, embedded in the memory module's Windows test program. They
# keep the linker's default preferred address: what is free differs between
# processes, systems and Wine's 32-bit and 64-bit address maps (32-bit Wine
# holds 0x20000000-0x65680000 for itself), so the tests rebase a copy of each
# image at run time to a place they find free, or to the test program's own
# image where the preferred address must be taken.
if(TARGET qv_memmod_wintests)
  set(testdll ${CMAKE_SOURCE_DIR}/tests/memmod/memmod_testdll.c)
  qv_add_bare_dll(qv_memmod_testdll TestDllEntry ${testdll})
  qv_add_bare_dll(qv_memmod_testdll_a200 TestDllEntry ${testdll})
  target_link_options(qv_memmod_testdll_a200 PRIVATE
                      -Wl,--section-alignment=0x200 -Wl,--file-alignment=0x200)
  qv_add_bare_dll(qv_memmod_testdll_failing TestDllEntry ${testdll})
  target_compile_definitions(qv_memmod_testdll_failing PRIVATE QV_TESTDLL_ENTRY_FAILS)

  set(dlls qv_memmod_testdll qv_memmod_testdll_a200 qv_memmod_testdll_failing)
  set(names kTestDll kTestDllAlign200 kTestDllFailing)
  set(depends "")
  set(entries "")
  foreach(dll name IN ZIP_LISTS dlls names)
    list(APPEND depends ${dll} $<TARGET_FILE:${dll}>)
    list(APPEND entries "${name}=$<TARGET_FILE:${dll}>")
  endforeach()
  set(generated ${CMAKE_BINARY_DIR}/generated/memmod_testdlls.cpp)
  qv_embed(${generated} memmod/memmod_testdlls.h qvtest "${depends}" ${entries})
  target_sources(qv_memmod_wintests PRIVATE ${generated})
  # The stack pointer stays put inside a function's body, so that the tests of
  # callAddress can compare it before and after a call.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(qv_memmod_wintests PRIVATE -maccumulate-outgoing-args)
  endif()
endif()

# A look at the skin: the main window with the skin attached as start-up does,
# and on request an input box and a message box over it (tools/skin_preview_win.cpp).
# Built on request: cmake --build build/win32 --target qv_skin_preview.
add_executable(qv_skin_preview WIN32 EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/skin_preview_win.cpp)
target_link_libraries(qv_skin_preview PRIVATE qvwin)
target_link_options(qv_skin_preview PRIVATE -mwindows)
