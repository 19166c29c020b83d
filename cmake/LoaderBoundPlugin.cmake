# The plug-in whose host functions the dynamic loader binds (ELF, no binding layer), as a user
# receives it: a module that links against no library and records its bare file name as its
# SONAME. It runs no start-up or shut-down code of its own (no C runtime start files, no static
# constructors), and the only names it leaves to the loader are the 16 host functions and sqrt,
# all bound lazily, on first call, from the process that loads it. Helpers the compiler may call
# come from the static libgcc, inside the module.
# Builds under a sanitizer or the fuzzer keep their runtime's start-up code and libraries: their
# instrumentation calls into them.
function(vantrel_loader_bound_plugin target)
  if(WIN32 OR APPLE)
    message(FATAL_ERROR "vantrel_loader_bound_plugin: ELF targets only")
  endif()
  if(VANTREL_SANITIZERS OR VANTREL_BUILD_FUZZER)
    return()
  endif()
  get_target_property(file_name ${target} OUTPUT_NAME)
  if(NOT file_name)
    set(file_name ${target})
  endif()
  string(APPEND file_name ${CMAKE_SHARED_MODULE_SUFFIX})
  target_link_options(${target} PRIVATE -nostdlib -nostartfiles LINKER:-soname,${file_name}
                                        LINKER:-z,lazy)
  target_link_libraries(${target} PRIVATE gcc)
endfunction()
