# Builds this build's release archive with cpack and checks it as a user receives it: unpacked into
# a fresh folder outside the build tree, it holds exactly the files in EXPECTED (paths below its top
# folder) and its plug-in is the built one, byte for byte. With RENDERER (the path of the renderer
# inside the archive), the unpacked renderer runs with an empty environment and no --plugin: it
# renders, it still renders after its folder has been moved, and without the plug-in beside it it
# fails naming the plug-in in its own folder, never falling back to the build tree's.
# Usage: cmake -DCPACK=cpack -DCONFIG=CPackConfig.cmake -DWORK=folder -DEXPECTED=a,b,...
#              -DPLUGIN=built-plugin -DPLUGIN_IN_ARCHIVE=path [-DRENDERER=bin/vantrel-render
#              -DRENDER_ARGUMENTS=a,b,...] -P check_release_archive.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" EXPECTED "${EXPECTED}")
string(REPLACE "," ";" RENDER_ARGUMENTS "${RENDER_ARGUMENTS}")

set(failures "")
macro(fail text)
  string(APPEND failures "\n  ${text}")
endmacro()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${WORK}/package
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result}):\n${output}")
endif()
file(GLOB archives "${WORK}/package/*.zip" "${WORK}/package/*.tar.gz")
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack wrote ${count} archives, not one: ${archives}\n${output}")
endif()
get_filename_component(archive_name "${archives}" NAME)
string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" top "${archive_name}")

# A fresh folder in the system's temporary directory, far from the build tree.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temporary "$ENV{TMPDIR}")
else()
  set(temporary /tmp)
endif()
string(RANDOM LENGTH 12 suffix)
set(unpacked "${temporary}/vantrel-archive-${suffix}")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archives} WORKING_DIRECTORY ${unpacked}
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${unpacked}")
  message(FATAL_ERROR "cannot unpack ${archives}: ${output}")
endif()

# Exactly one top folder, named like the archive, holding exactly the expected files.
file(GLOB tops RELATIVE "${unpacked}" "${unpacked}/*")
if(NOT tops STREQUAL top)
  fail("top of the archive: [${tops}], expected [${top}]")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${unpacked}/${top}" "${unpacked}/${top}/*")
list(SORT files)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT files STREQUAL expected)
  fail("files: [${files}], expected [${expected}]")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PLUGIN}
                        ${unpacked}/${top}/${PLUGIN_IN_ARCHIVE} RESULT_VARIABLE different)
if(different)
  fail("${PLUGIN_IN_ARCHIVE} is not the built ${PLUGIN}")
endif()

if(RENDERER AND NOT failures)
  # out/ in the working folder: the renderer's default images.
  function(render root expect_success what)
    file(REMOVE_RECURSE "${unpacked}/work")
    file(MAKE_DIRECTORY "${unpacked}/work")
    execute_process(COMMAND env -i ${root}/${RENDERER} ${RENDER_ARGUMENTS}
                    WORKING_DIRECTORY ${unpacked}/work RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(render_output "${output}" PARENT_SCOPE)
    file(GLOB images "${unpacked}/work/out/*.exr")
    if(expect_success AND (NOT result EQUAL 0 OR NOT images))
      set(failures "${failures}\n  ${what}: exit ${result}, images [${images}]:\n${output}"
          PARENT_SCOPE)
    elseif(NOT expect_success AND (result EQUAL 0 OR images))
      set(failures "${failures}\n  ${what}: rendered (exit ${result}), expected a failure"
          PARENT_SCOPE)
    endif()
  endfunction()

  render("${unpacked}/${top}" ON "the unpacked renderer")
  file(RENAME "${unpacked}/${top}" "${unpacked}/moved elsewhere")
  render("${unpacked}/moved elsewhere" ON "the renderer after its folder was moved")
  file(REMOVE "${unpacked}/moved elsewhere/${PLUGIN_IN_ARCHIVE}")
  render("${unpacked}/moved elsewhere" OFF "the renderer without its plug-in")
  string(FIND "${render_output}" "${unpacked}/moved elsewhere/${PLUGIN_IN_ARCHIVE}" named)
  if(named EQUAL -1)
    fail("without its plug-in the renderer does not name the one in its folder:\n${render_output}")
  endif()
endif()

file(REMOVE_RECURSE "${unpacked}" "${WORK}")
if(failures)
  message(FATAL_ERROR "${archive_name}:${failures}")
endif()
message(STATUS "${archive_name}: ${files}")
