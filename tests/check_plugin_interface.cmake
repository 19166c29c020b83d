# Reads the built plug-in with the target's own binary tools and checks what a host relies on:
#  - it exports the four shader entry points, plus miSetModuleHandle with the binding layer, and
#    nothing else;
#  - bound by the loader, the host functions it calls (host/shader_host_functions.h) are undefined
#    references and no other host function is; with the binding layer none is left undefined;
#  - a Windows DLL imports only from KERNEL32.dll and msvcrt.dll and has no entry point, so no
#    code of its own runs at load, at unload or when threads start and end;
#  - the object format is the target's (FORMAT, when given), which also fixes the byte order.
#  - a Windows DLL imports GetProcAddress and GetLastError from KERNEL32.dll and, from msvcrt.dll,
#    only what the binding layer's lines on standard error and the message functions need;
#  - bound by the loader (LOADER_LINKAGE, ELF), the plug-in links against no library, records its
#    file name as its SONAME, runs no code at load or unload, and leaves to the loader exactly the
#    16 host functions and the names in LOADER_LIBRARY_NAMES, each called through a lazily bound
#    PLT slot and never bound at load time.
# Usage: cmake -DPLUGIN=file -DNM=nm -DOBJDUMP=objdump -DBINDING=ON|OFF -DWINDOWS=ON|OFF
#              [-DFORMAT=elf32-powerpc] [-DLOADER_LINKAGE=ON -DREADELF=readelf
#              -DLOADER_LIBRARY_NAMES=sqrt] -P check_plugin_interface.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ShaderHostFunctions.cmake)
vantrel_shader_host_functions(host_functions)
set(expected_exports vantrel vantrel_exit vantrel_init vantrel_version)
if(BINDING)
  list(APPEND expected_exports miSetModuleHandle)
endif()
list(SORT expected_exports)
set(failures "")

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/RunTool.cmake")

function(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    set(failures "${failures}\n  ${what}: [${actual}], expected [${expected}]" PARENT_SCOPE)
  endif()
endfunction()

run_tool(headers ${OBJDUMP} -p ${PLUGIN})
if(FORMAT)
  string(REGEX MATCH "file format ([^\n]+)" format_line "${headers}")
  expect_equal("object format" "${CMAKE_MATCH_1}" "${FORMAT}")
endif()

if(WINDOWS)
  # The export name table: "[   0] name" lines after "[Ordinal/Name Pointer] Table".
  string(REGEX REPLACE ".*\\[Ordinal/Name Pointer\\] Table\n" "" name_table "${headers}")
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [A-Za-z_0-9@]+" entries "${name_table}")
  set(exports "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*\\] " "" name "${entry}")
    list(APPEND exports ${name})
  endforeach()
  list(SORT exports)
  expect_equal("exports" "${exports}" "${expected_exports}")

  string(REGEX MATCHALL "DLL Name: [^\n]+" dll_lines "${headers}")
  set(imports "")
  foreach(line IN LISTS dll_lines)
    string(REPLACE "DLL Name: " "" dll "${line}")
    list(APPEND imports ${dll})
  endforeach()
  list(SORT imports)
  expect_equal("imported DLLs" "${imports}" "KERNEL32.dll;msvcrt.dll")

  string(REGEX MATCH "AddressOfEntryPoint[ \t]+([0-9a-fA-F]+)" entry_line "${headers}")
  expect_equal("entry point" "${CMAKE_MATCH_1}" "00000000")

  # Nothing left for a loader to bind: every host function goes through the binding layer.
  run_tool(symbols ${NM} ${PLUGIN})
  string(REGEX MATCHALL " U _?mi_[a-z_]+" undefined_host "${symbols}")
  expect_equal("undefined host functions" "${undefined_host}" "")
else()
  run_tool(defined ${NM} -D --defined-only ${PLUGIN})
  string(REGEX MATCHALL "[0-9a-fA-F]+ [A-Z] [^\n]+" lines "${defined}")
  set(exports "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Z] " "" name "${line}")
    list(APPEND exports ${name})
  endforeach()
  list(SORT exports)
  expect_equal("exports" "${exports}" "${expected_exports}")

  run_tool(undefined ${NM} -D --undefined-only ${PLUGIN})
  string(REGEX MATCHALL "mi_[a-z_]+" undefined_host "${undefined}")
  list(SORT undefined_host)
  set(expected_undefined "")
  if(NOT BINDING)
    set(expected_undefined ${host_functions})
    list(SORT expected_undefined)
  endif()
  expect_equal("undefined host functions" "${undefined_host}" "${expected_undefined}")
endif()

# ---- Windows: every imported function, by DLL ----
if(WINDOWS)
  # objdump -p lists, under each "DLL Name:" line, one "<vma> <hint> <name>" line per import.
  string(REGEX REPLACE ".*The Import Tables[^\n]*\n" "" import_text "${headers}")
  string(REGEX REPLACE "\n(There is an export table|The Export Tables).*" "" import_text
                       "${import_text}")
  string(REPLACE ";" "," import_text "${import_text}")
  string(REPLACE "\n" ";" import_lines "${import_text}")
  set(dll "")
  set(imported_functions "")
  foreach(line IN LISTS import_lines)
    if(line MATCHES "DLL Name: ([^ \t]+)")
      set(dll "${CMAKE_MATCH_1}")
    elseif(dll AND line MATCHES "^\t[0-9a-fA-F]+\t +[0-9]+ +([^ \t]+)")
      list(APPEND imported_functions "${dll}:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT imported_functions)
  # KERNEL32: the binding layer's lookup and its error number. msvcrt: stderr (_iob), the two
  # lines of a failed lookup (fwrite, vfprintf) and the message functions' formatting
  # (_vsnprintf). Nothing of the maths-error machinery (_errno, __setusermatherr).
  set(allowed_imports KERNEL32.dll:GetLastError KERNEL32.dll:GetProcAddress msvcrt.dll:_iob
                      msvcrt.dll:_vsnprintf msvcrt.dll:fwrite msvcrt.dll:vfprintf)
  list(SORT allowed_imports)
  expect_equal("imported functions" "${imported_functions}" "${allowed_imports}")
endif()
# ---- end of Windows imported functions ----

# ---- Loader-bound ELF plug-in: the linkage a user receives ----
if(LOADER_LINKAGE)
  cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
  run_tool(dynamic ${READELF} -d -W ${PLUGIN})
  # Tag lines read " 0x... (TYPE)   value".
  string(REGEX MATCHALL "\\(([A-Z_0-9]+)\\)[^\n]*" tag_lines "${dynamic}")
  set(tags "")
  set(needed "")
  set(soname "")
  set(bind_now "")
  foreach(line IN LISTS tag_lines)
    string(REGEX MATCH "^\\(([A-Z_0-9]+)\\)" tag "${line}")
    set(tag "${CMAKE_MATCH_1}")
    list(APPEND tags ${tag})
    if(tag STREQUAL "NEEDED")
      string(REGEX MATCH "\\[(.*)\\]" library "${line}")
      list(APPEND needed "${CMAKE_MATCH_1}")
    elseif(tag STREQUAL "SONAME")
      string(REGEX MATCH "\\[(.*)\\]" name "${line}")
      set(soname "${CMAKE_MATCH_1}")
    elseif(tag STREQUAL "BIND_NOW" OR (tag STREQUAL "FLAGS" AND line MATCHES "BIND_NOW")
           OR (tag STREQUAL "FLAGS_1" AND line MATCHES "[ :]NOW"))
      list(APPEND bind_now "${line}")
    endif()
  endforeach()
  expect_equal("libraries needed" "${needed}" "")
  get_filename_component(file_name "${PLUGIN}" NAME)
  expect_equal("SONAME" "${soname}" "${file_name}")
  set(start_up "")
  foreach(tag IN ITEMS INIT FINI INIT_ARRAY FINI_ARRAY PREINIT_ARRAY)
    if(tag IN_LIST tags)
      list(APPEND start_up ${tag})
    endif()
  endforeach()
  expect_equal("start-up and shut-down code (dynamic tags)" "${start_up}" "")
  run_tool(sections ${READELF} -S -W ${PLUGIN})
  string(REGEX MATCHALL "\\] \\.(init|fini|init_array|fini_array|preinit_array|ctors|dtors) "
                        start_up_sections "${sections}")
  expect_equal("start-up and shut-down sections" "${start_up_sections}" "")
  expect_equal("binding at load time" "${bind_now}" "")

  # Every undefined name, weak ones included.
  run_tool(symbols ${READELF} --dyn-syms -W ${PLUGIN})
  string(REGEX MATCHALL " UND [^\n]+" undefined_lines "${symbols}")
  set(undefined_names "")
  foreach(line IN LISTS undefined_lines)
    string(REGEX REPLACE "^ UND ([^@ ]+).*" "\\1" name "${line}")
    list(APPEND undefined_names ${name})
  endforeach()
  list(SORT undefined_names)
  set(expected_names ${host_functions} ${LOADER_LIBRARY_NAMES})
  list(SORT expected_names)
  expect_equal("names left to the loader" "${undefined_names}" "${expected_names}")

  # Lazy binding: each of them is reached through a PLT slot (a JMP_SLOT or JUMP_SLOT relocation)
  # and through nothing a loader resolves at load time (an address taken, a GOT entry).
  run_tool(relocations ${READELF} -r -W ${PLUGIN})
  set(slots "")
  set(eager "")
  string(REGEX MATCHALL "R_[A-Z0-9_]+ +[0-9a-fA-F]+ +[^ \n]+" relocation_lines "${relocations}")
  foreach(line IN LISTS relocation_lines)
    string(REGEX MATCH "^(R_[A-Z0-9_]+) +[0-9a-fA-F]+ +([^ \n@]+)" parts "${line}")
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(NOT name IN_LIST expected_names)
      continue()
    endif()
    if(type MATCHES "JU?MP_SLOT$")
      list(APPEND slots ${name})
    else()
      list(APPEND eager "${name} (${type})")
    endif()
  endforeach()
  list(SORT slots)
  expect_equal("names bound lazily through the PLT" "${slots}" "${expected_names}")
  expect_equal("names bound at load time" "${eager}" "")
endif()
# ---- end of loader-bound linkage ----

if(failures)
  message(FATAL_ERROR "${PLUGIN}:${failures}")
endif()
message(STATUS "${PLUGIN}: exports ${exports}")
