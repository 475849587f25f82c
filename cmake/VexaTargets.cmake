include(GoogleTest)

# Our own code builds with warnings as errors; third-party headers come in as SYSTEM includes.
function(vexa_warnings target)
  if(VEXA_FUZZ)
    # clang warns of things GCC does not; the fuzz build is for finding faults, the GCC build keeps the rule.
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# vexa_library(NAME SOURCES ... [LIBS ...]): one static library per source folder.
function(vexa_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return() # a folder whose code has not landed yet
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  vexa_warnings(${name})
endfunction()

# vexa_worker_program(TARGET): a helper program the player runs as a worker process (worker_process.h), installed
# beside the player, where the player looks for it first.
function(vexa_worker_program target)
  vexa_warnings(${target})
  install(TARGETS ${target})
  if(VEXA_SANITIZE OR VEXA_FUZZ)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/system/worker/sanitizer_options.cpp)
  endif()
endfunction()

# vexa_runs_worker(TARGET WORKER DEFINITION): TARGET starts the worker program WORKER, so whatever links TARGET
# needs WORKER built; it looks for WORKER beside the running program, then, except in a packaged build, where the
# build put it (the path DEFINITION names).
function(vexa_runs_worker target worker definition)
  add_dependencies(${target} ${worker})
  if(NOT VEXA_PACKAGE)
    target_compile_definitions(${target} PRIVATE ${definition}="$<TARGET_FILE:${worker}>")
  endif()
endfunction()

# vexa_test(NAME PREFIX SOURCES ... [LIBS ...]): one GoogleTest executable per subsystem folder,
# its CTest names starting with PREFIX so that `ctest -R '^PREFIX'` runs one subsystem.
function(vexa_test name prefix)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  vexa_warnings(${name})
  if(VEXA_SANITIZER_ENVIRONMENT)
    # The discovered tests' properties are written out element by element, so a list of variables cannot be one
    # ENVIRONMENT value; each test runs through `env` with the sanitizers' options instead (also when listed).
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${VEXA_SANITIZER_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${prefix}" WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                                  ENVIRONMENT_MODIFICATION "VEXA_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}")
endfunction()
