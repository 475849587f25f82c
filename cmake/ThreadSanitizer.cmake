# VEXA_TSAN: a thread-sanitizer build, to find races between the show's main thread and the audio output
# thread. Built with clang, whose TSan runtime comes with Debian's clang package:
#   cmake -S . -B build-tsan -DVEXA_TSAN=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Run with TSAN_OPTIONS=suppressions=tools/soak/tsan.supp (the soak script sets it).
option(VEXA_TSAN "Build with the thread sanitizer (clang only)" OFF)
if(VEXA_TSAN)
  if(VEXA_SANITIZE)
    message(FATAL_ERROR "VEXA_TSAN and VEXA_SANITIZE cannot be combined: the runtimes exclude each other")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEXA_TSAN needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
