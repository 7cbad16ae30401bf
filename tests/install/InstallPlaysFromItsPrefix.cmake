# Installs the game into a fresh prefix, moves the prefix elsewhere, and plays the house headless from the moved
# program with NH_ASSETS pointing at nothing: the program must find the data installed beside it, not the
# source tree it was built from. Run by ctest with -DBUILD_DIR=<build folder> -DWORK=<scratch folder>.
cmake_minimum_required(VERSION 3.25)

function(fail message)
  message(FATAL_ERROR "install test: ${message}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}/prefix"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  fail("cmake --install failed (${code}): ${err}")
endif()

foreach(installed bin/nighthouse share/nighthouse/build.json share/nighthouse/scenes/House.scene.json
                  share/nighthouse/input/Default.input.json share/applications/nighthouse.desktop
                  share/icons/hicolor/scalable/apps/nighthouse.svg share/icons/hicolor/64x64/apps/nighthouse.png)
  if(NOT EXISTS "${WORK}/prefix/${installed}")
    fail("${installed} was not installed")
  endif()
endforeach()
file(STRINGS "${WORK}/prefix/share/applications/nighthouse.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=nighthouse")
  fail("the desktop entry starts '${exec}', not the installed program")
endif()

# A relocated install still plays: the data is found from the program's own location.
file(RENAME "${WORK}/prefix" "${WORK}/moved")
file(GLOB_RECURSE installed_before RELATIVE "${WORK}/moved" "${WORK}/moved/*")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "NH_ASSETS=${WORK}/nothing-here" --unset=NIGHTHOUSE_DATA_DIR
          "${WORK}/moved/bin/nighthouse" --headless --seconds 3 --keep-log --data-dir "${WORK}/data"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  fail("the installed program exited with ${code}:\n${out}${err}")
endif()
string(FIND "${out}${err}" "game data ${WORK}/moved/share/nighthouse" from_prefix)
if(from_prefix EQUAL -1)
  fail("the installed program did not read the data installed beside it:\n${out}${err}")
endif()
string(FIND "${out}${err}" "90 frames" played)
if(played EQUAL -1)
  fail("the installed program did not play 3 seconds of the house:\n${out}${err}")
endif()
# What the game makes for itself goes to the cache folder, never into the install folder.
file(GLOB_RECURSE installed_now RELATIVE "${WORK}/moved" "${WORK}/moved/*")
if(NOT installed_now STREQUAL installed_before)
  list(REMOVE_ITEM installed_now ${installed_before})
  fail("the run wrote into the install folder: ${installed_now}")
endif()
file(GLOB made "${WORK}/data/cache/navcache/*")
if(NOT made)
  fail("the navigation cache was not made in the data folder's cache")
endif()
list(LENGTH installed_now count)
file(REMOVE_RECURSE "${WORK}")
message(STATUS "install test: ${count} files installed; the moved program played the house from its prefix")
