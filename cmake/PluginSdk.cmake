# The filter plug-in SDK: the public headers, staged in the build tree exactly as `make install` lays them out,
# so that plug-ins built here (tegula, the tests' plug-ins) see the public headers and nothing else.
include(GNUInstallDirs)

set(VEXA_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/vexa/plugins)
set(VEXA_INSTALL_FULL_PLUGINDIR ${CMAKE_INSTALL_FULL_LIBDIR}/vexa/plugins)
# Where the build puts the engine's plug-ins; the engine run from the build tree finds them there.
set(VEXA_BUILD_PLUGINDIR ${CMAKE_BINARY_DIR}/plugins)

set(VEXA_SDK_HEADERS
    plugin-api/filter_plugin.h
    plugin-api/var.h
    platform/d3d9/d3d9.h
    platform/d3d9/d3d9types.h
    platform/d3d9/dx_error.h
    platform/system/win_types.h)
set(VEXA_SDK_STAGE ${CMAKE_BINARY_DIR}/sdk/include/vexa)
foreach(header ${VEXA_SDK_HEADERS})
  configure_file(${CMAKE_SOURCE_DIR}/${header} ${VEXA_SDK_STAGE}/${header} COPYONLY)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vexa/${folder})
endforeach()

add_library(vexa_plugin_sdk INTERFACE)
target_include_directories(vexa_plugin_sdk INTERFACE ${VEXA_SDK_STAGE})

# vexa_plugin(NAME SOURCES ... [OUTPUT_DIRECTORY DIR]): a plug-in library NAME.so built against the SDK only,
# linking nothing beyond the C run-time.
function(vexa_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  target_link_libraries(${name} PRIVATE vexa_plugin_sdk)
  target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti)
  if(VEXA_FUZZ)
    # libFuzzer keeps reading the coverage counters of every instrumented library it saw, also after the player
    # unloads it (a filter that ends unloads its plug-in): plug-ins are not instrumented for it.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  target_link_options(${name} PRIVATE -Wl,--as-needed)
  # clang links its sanitizers' runtimes into the executable alone: a plug-in's hooks into them stay undefined
  # until the player loads the plug-in.
  if(NOT (VEXA_TSAN OR (VEXA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  vexa_warnings(${name})
endfunction()

# pkg-config finds the SDK of whatever prefix it was installed or copied to.
file(RELATIVE_PATH VEXA_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/vexa-plugin.pc.in ${CMAKE_BINARY_DIR}/vexa-plugin.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vexa-plugin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
