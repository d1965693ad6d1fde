# Checked builds, each in a build folder of its own (see test.sh --sanitize and --fuzz):
#   MOKVART_SANITIZE  every library, program and test with AddressSanitizer (leak checking on) and
#                     UndefinedBehaviorSanitizer; undefined behaviour stops the process.
#   MOKVART_FUZZ      the same sanitizers plus libFuzzer coverage, for the fuzz targets of
#                     tests/fuzz (clang only).
#   MOKVART_TSAN      every library, program and test with ThreadSanitizer (see test.sh --tsan): data
#                     races between the capture's render loop, its writer thread and the encoder pipe.
option(MOKVART_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MOKVART_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(MOKVART_TSAN "Build with ThreadSanitizer" OFF)

if(MOKVART_TSAN)
  if(MOKVART_SANITIZE OR MOKVART_FUZZ)
    message(FATAL_ERROR "ThreadSanitizer cannot share a build with AddressSanitizer or the fuzz targets: use a build folder of its own")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(MOKVART_SANITIZE OR MOKVART_FUZZ)
  set(mok_sanitizers -fsanitize=address,undefined)
  add_compile_options(${mok_sanitizers} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(${mok_sanitizers})
endif()

if(MOKVART_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MOKVART_FUZZ needs clang (libFuzzer): configure with CXX=clang++-14 CC=clang-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
