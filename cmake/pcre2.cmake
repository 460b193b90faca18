# PCRE2, the engine of the regular-expression replace: its 16-bit library with
# Unicode support (no JIT), compiled from Debian's source package, which
# scripts/setup.sh fetches into a cache folder outside the clone
# (QV_PCRE2_SOURCE, default $QV_DEPS_CACHE/pcre2 or /var/cache/quorvane/pcre2). The build reads the
# sources there and writes its copies of the three generic files into the
# build folder; nothing of PCRE2 lies in the repository.
#
# The same options in every build (Windows i686 and x86_64, native under the
# sanitizers), so a pattern means the same everywhere. The limits the engine
# runs under are set by the caller (src/features/workbench/regex_replace.cpp).
if(DEFINED ENV{QV_DEPS_CACHE})
  set(QV_PCRE2_DEFAULT "$ENV{QV_DEPS_CACHE}/pcre2")
else()
  set(QV_PCRE2_DEFAULT "/var/cache/quorvane/pcre2")
endif()
set(QV_PCRE2_SOURCE "${QV_PCRE2_DEFAULT}" CACHE PATH "PCRE2's unpacked source package (scripts/setup.sh)")
get_filename_component(QV_PCRE2_REAL "${QV_PCRE2_SOURCE}" REALPATH)
if(NOT EXISTS "${QV_PCRE2_REAL}/src/pcre2.h.generic")
  message(FATAL_ERROR "PCRE2's sources are not in ${QV_PCRE2_SOURCE}: run scripts/setup.sh "
                      "(or set QV_PCRE2_SOURCE to an unpacked pcre2 source package)")
endif()

set(QV_PCRE2_GENERATED ${CMAKE_BINARY_DIR}/pcre2)
configure_file(${QV_PCRE2_REAL}/src/pcre2.h.generic ${QV_PCRE2_GENERATED}/pcre2.h COPYONLY)
configure_file(${QV_PCRE2_REAL}/src/config.h.generic ${QV_PCRE2_GENERATED}/config.h COPYONLY)
configure_file(${QV_PCRE2_REAL}/src/pcre2_chartables.c.dist ${QV_PCRE2_GENERATED}/pcre2_chartables.c
               COPYONLY)

# (pcre2_ucptables.c is included by pcre2_tables.c.)
set(QV_PCRE2_SOURCES ${QV_PCRE2_GENERATED}/pcre2_chartables.c)
foreach(name auto_possess compile config context error extuni find_bracket jit_compile
             maketables match match_data newline ord2utf pattern_info script_run string_utils
             study substring tables ucd valid_utf xclass)
  list(APPEND QV_PCRE2_SOURCES ${QV_PCRE2_REAL}/src/pcre2_${name}.c)
endforeach()

add_library(qv_pcre2 STATIC ${QV_PCRE2_SOURCES})
target_include_directories(qv_pcre2 PRIVATE ${QV_PCRE2_REAL}/src)
target_include_directories(qv_pcre2 SYSTEM BEFORE PUBLIC ${QV_PCRE2_GENERATED})
target_compile_definitions(qv_pcre2 PUBLIC PCRE2_STATIC PCRE2_CODE_UNIT_WIDTH=16)
target_compile_definitions(qv_pcre2 PRIVATE HAVE_CONFIG_H SUPPORT_PCRE2_16 SUPPORT_UNICODE
                           HAVE_MEMMOVE HAVE_STDINT_H HAVE_INTTYPES_H)
# Another project's code: its warnings are not ours to mend. Its folder is
# named by its package version only, as ours is named ".", so the objects and
# the debug information are the same on every machine.
get_filename_component(QV_PCRE2_NAME "${QV_PCRE2_REAL}" NAME)
target_compile_options(qv_pcre2 PRIVATE -w "-ffile-prefix-map=${QV_PCRE2_REAL}=${QV_PCRE2_NAME}")
if(WIN32)
  target_compile_options(qv_pcre2 PRIVATE "-ffile-prefix-map=${QV_PCRE2_GENERATED}=build/pcre2")
endif()
