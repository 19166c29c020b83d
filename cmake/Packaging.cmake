# The release archive of one build, written by cpack (tools/package.sh): what `cmake --install`
# installs, under one top folder named like the archive. 32-bit Windows: a .zip with vantrel.dll,
# vantrel.decl and the README. 32-bit PowerPC: a .tar.gz with vantrel.so, vantrel.decl and the
# README. Linux x86-64: a .tar.gz with bin/vantrel-render and bin/vantrel-farm,
# lib/vantrel/vantrel.so, vantrel.decl and vantrel_map_writer.so, and share/doc/vantrel/README.md.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_vantrel_package_system windows-x86)
  else()
    set(_vantrel_package_system windows-x64)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _vantrel_package_system)
endif()
# A build whose plug-in is not the one users receive says so in its archive's name.
if(VANTREL_SANITIZERS OR VANTREL_BUILD_FUZZER)
  string(APPEND _vantrel_package_system "-instrumented")
endif()
if(NOT VANTREL_HOST_BINDING AND VANTREL_WITH_RENDERER)
  string(APPEND _vantrel_package_system "-loader-bound")
endif()

set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vantrel: a ray-probing shader plug-in")
set(CPACK_PACKAGE_FILE_NAME vantrel-${PROJECT_VERSION}-${_vantrel_package_system})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Everything the install rules name, nothing else: one archive per build, no component split.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
include(CPack)
