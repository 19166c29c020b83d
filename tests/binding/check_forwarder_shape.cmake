# Reads the disassembly of the built 32-bit Windows plug-in and checks every plain forwarder,
# instruction by instruction: one load of its own entry of hostFunctionSlots into eax, a test of
# eax, a jump to the resolver path when it is null, else an indirect jump through eax; the
# resolver path pushes the forwarder's index and jumps to the shared resolver stub. So once the
# entry is filled a forwarded call costs one read of the entry and one indirect jump, and no
# register that carries an argument in a Windows calling convention (ecx, edx) is touched.
# Usage: cmake -DPLUGIN=vantrel.dll -DOBJDUMP=objdump -DNM=nm -DTABLE=host_functions.table
#              -P check_forwarder_shape.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../binding/HostFunctionTable.cmake")
vantrel_read_host_function_table("${TABLE}")

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunTool.cmake")

run_tool(symbols ${NM} ${PLUGIN})
if(NOT symbols MATCHES "([0-9a-fA-F]+) [BbDd] _hostFunctionSlots\n")
  message(FATAL_ERROR "${PLUGIN}: no _hostFunctionSlots in its symbol table")
endif()
math(EXPR slots "0x${CMAKE_MATCH_1}")

# Each forwarder's label and its first six instructions, "address:<tab>instruction" each.
run_tool(listing ${OBJDUMP} -d --no-show-raw-insn ${PLUGIN})
set(line "\n *[0-9a-f]+:\t[^\n]*")
string(REGEX MATCHALL "[0-9a-f]+ <_mi_[A-Za-z0-9_]+>:${line}${line}${line}${line}${line}${line}"
       blocks "${listing}")
foreach(block IN LISTS blocks)
  string(REGEX MATCH "<_(mi_[A-Za-z0-9_]+)>:" label "${block}")
  set(code_${CMAKE_MATCH_1} "${block}")
endforeach()

set(failures "")
set(checked 0)
list(LENGTH HOST_FUNCTION_NAMES count)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  list(GET HOST_FUNCTION_FAMILIES ${index} family)
  if(NOT family STREQUAL "plain")
    continue()
  endif()
  list(GET HOST_FUNCTION_NAMES ${index} name)
  if(NOT DEFINED code_${name})
    string(APPEND failures "\n  ${name}: not found in the disassembly")
    continue()
  endif()
  math(EXPR entry "${slots} + 4 * ${index}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x0*" "" entry "${entry}")
  math(EXPR pushed "${index}" OUTPUT_FORMAT HEXADECIMAL)
  set(i " *([0-9a-f]+):\t")
  set(shape "<_${name}>:\n"
            "${i}mov +0x0*${entry},%eax\n"
            "${i}test +%eax,%eax\n"
            "${i}je +([0-9a-f]+) <[^>]+>\n"
            "${i}jmp +\\*%eax\n"
            "${i}push +\\$${pushed}\n"
            "${i}jmp +[0-9a-f]+ <_vantrelResolvePlainStub>$")
  string(CONCAT shape ${shape})
  if(NOT code_${name} MATCHES "${shape}")
    string(APPEND failures "\n  ${name} (entry ${index}):\n${code_${name}}")
    continue()
  endif()
  # The null test leads to the push, the resolver path.
  if(NOT CMAKE_MATCH_4 STREQUAL CMAKE_MATCH_6)
    string(APPEND failures "\n  ${name}: je goes to ${CMAKE_MATCH_4}, the push is at ${CMAKE_MATCH_6}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()

if(failures)
  message(FATAL_ERROR "${PLUGIN}: plain forwarders not in their shape:${failures}")
endif()
message(STATUS "${PLUGIN}: ${checked} plain forwarders, each one load into eax and one jmp *%eax")
