# What the build targets, decided once for every list that depends on it.
#   VANTREL_X86                  the target is x86, 32- or 64-bit: it has a square-root instruction
#   VANTREL_X86_64               the target is 64-bit x86 (any system)
#   VANTREL_NATIVE_LINUX_X86_64  a native Linux x86-64 build: the reference renderer and the
#                                benchmarks are built only there
set(VANTREL_X86 FALSE)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86|x86|X86)$")
  set(VANTREL_X86 TRUE)
endif()
set(VANTREL_X86_64 FALSE)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VANTREL_X86_64 TRUE)
endif()
set(VANTREL_NATIVE_LINUX_X86_64 FALSE)
if(VANTREL_X86_64 AND NOT CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(VANTREL_NATIVE_LINUX_X86_64 TRUE)
endif()
