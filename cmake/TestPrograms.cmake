# How test programs and benchmarks find the modules they load.

# Paths that the test programs open must be valid on the target: under Wine the build machine's
# root directory is drive Z:.
set(VANTREL_TARGET_PATH_PREFIX "")
if(WIN32 AND CMAKE_HOST_UNIX)
  set(VANTREL_TARGET_PATH_PREFIX "Z:")
  # Wine sets up its prefix on its first start, which takes longer than test discovery may; do it
  # once here instead.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit
                    RESULT_VARIABLE _vantrel_wine_result OUTPUT_QUIET ERROR_QUIET)
    if(NOT _vantrel_wine_result EQUAL 0)
      message(FATAL_ERROR "Wine does not start (${_vantrel_wine_result}): ${CMAKE_CROSSCOMPILING_EMULATOR}")
    endif()
  endif()
endif()

# vantrel_test_modules(<program> [<MACRO> <module target>]...)
# Defines each MACRO in <program> as the path of the module target's file, as the program sees it
# on its target, and builds the module before the program. With VANTREL_PLUGIN_PATH comes
# VANTREL_DECLARATION_PATH, the plug-in's declaration file beside it.
function(vantrel_test_modules program)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs macro module)
    if(NOT module)
      message(FATAL_ERROR "vantrel_test_modules(${program}): ${macro} names no module")
    endif()
    set(path "${VANTREL_TARGET_PATH_PREFIX}$<TARGET_FILE:${module}>")
    target_compile_definitions(${program} PRIVATE ${macro}="${path}")
    if(macro STREQUAL "VANTREL_PLUGIN_PATH")
      target_compile_definitions(${program} PRIVATE
        VANTREL_DECLARATION_PATH="${VANTREL_TARGET_PATH_PREFIX}$<TARGET_FILE_DIR:${module}>/vantrel.decl")
    endif()
    add_dependencies(${program} ${module})
  endwhile()
endfunction()
