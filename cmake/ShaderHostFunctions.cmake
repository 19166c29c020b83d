# The names of the host functions the shader calls, read from the one list of them
# (host/shader_host_functions.h), for the build's lists of exports and expected symbols.
# Works in a project and in a `cmake -P` script alike.
function(vantrel_shader_host_functions output)
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../host/shader_host_functions.h" list_text)
  string(REGEX MATCHALL "(CALL|TRANSFORM)\\(mi_[a-z_]+," entries "${list_text}")
  set(names "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^(CALL|TRANSFORM)\\((mi_[a-z_]+),$" "\\2" name "${entry}")
    list(APPEND names ${name})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no host functions found in host/shader_host_functions.h")
  endif()
  set(${output} ${names} PARENT_SCOPE)
endfunction()
