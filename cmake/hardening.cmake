# The hardening flags a distribution builds its packages with, for every
# target of the project (both programs read bytes they cannot trust: names,
# and every header of a file): the stack guard on each function that holds
# an array or takes a local's address, a probe of each page a large stack
# frame reaches, the control-flow marks of the processor (x86 only), the C
# library's checked copies, and a link that binds every symbol at start-up
# and makes the relocated data read-only before main runs.
#
# The checked copies need optimisation, so only the build types that
# optimise by themselves (Release, RelWithDebInfo, MinSizeRel) get them; a
# build of another type has those its flags give it. Their level is the
# highest the compiler and the C library apply together (3 from GCC 12 and
# glibc 2.34, else 2); any _FORTIFY_SOURCE the flags already define (a
# distribution's CPPFLAGS, a compiler that defines one of its own) is
# undefined first, so the two never clash.
#
# The sanitizer presets turn the flags off: their builds, never packaged,
# check each access with the sanitizers, whose reports the C library's own
# checks would only forestall.
option(VORKA_HARDENING "Compile and link with the hardening flags (the sanitizer presets turn them off)" ON)
if(NOT VORKA_HARDENING)
  message(STATUS "Hardening flags off")
  return()
endif()

include(CheckCXXCompilerFlag)
set(vorka_hardening_flags -fstack-protector-strong)
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "VORKA_COMPILER_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    list(APPEND vorka_hardening_flags ${flag})
  endif()
endforeach()

block(SCOPE_FOR VARIABLES PROPAGATE vorka_fortify_level)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  set(vorka_fortify_level 2)
  try_compile(level_3_applies
    SOURCE_FROM_CONTENT fortify_level.cpp [=[
#undef _FORTIFY_SOURCE
#define _FORTIFY_SOURCE 3
#include <cstring>
#if !defined __USE_FORTIFY_LEVEL || __USE_FORTIFY_LEVEL < 3
#error the C library applies a lower level of _FORTIFY_SOURCE
#endif
]=]
    NO_CACHE
    COMPILE_DEFINITIONS -O2)
  if(level_3_applies)
    set(vorka_fortify_level 3)
  endif()
endblock()

add_compile_options(${vorka_hardening_flags}
  "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${vorka_fortify_level}>")
add_link_options(-Wl,-z,relro,-z,now)
list(JOIN vorka_hardening_flags " " shown)
message(STATUS "Hardening flags: ${shown}, _FORTIFY_SOURCE=${vorka_fortify_level} "
               "(optimised builds), -Wl,-z,relro,-z,now")
