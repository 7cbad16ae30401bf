# Shared compile settings and the helper that turns a source folder into a library.

set(NH_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
                -Wno-unused-parameter -Wno-missing-field-initializers)

add_library(nh_options INTERFACE)
target_compile_options(nh_options INTERFACE ${NH_WARNINGS})
target_include_directories(nh_options INTERFACE ${PROJECT_SOURCE_DIR})
if(NH_SANITIZE)
  target_compile_options(nh_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(nh_options INTERFACE -fsanitize=address,undefined)
endif()

# The test build makes each module a shared library: two dozen test and benchmark programs each linking
# the whole game statically took 15 GB of disk a build folder and most of the build's link time. A program
# with no symbol of a module still loads it (its registrations are the reason to link it).
option(NH_SHARED_MODULES "Build each module as a shared library (test builds)" OFF)
if(NH_SHARED_MODULES)
  target_link_options(nh_options INTERFACE -Wl,--no-as-needed)
endif()

# nh_module(<name> <folders> DEPS <targets...>)
# Builds every .cpp under the given folders into the static library nh_<name>_lib, and offers it as nh_<name>:
# an interface that links the archive whole, so every type and graph task registered from a static initialiser
# reaches each program that links the module, with no list of names kept by hand. Link nh_<name>, never the
# _lib target (mixing a whole and a plain link of one archive is refused by CMake).
function(nh_module name folders)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(sources)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(nh_${name} INTERFACE)
  if(sources AND NH_SHARED_MODULES)
    # A shared library is loaded whole, so its registrations reach every program without an archive flag.
    add_library(nh_${name}_lib SHARED ${sources})
    target_link_libraries(nh_${name}_lib PUBLIC nh_options ${ARG_DEPS})
    target_link_libraries(nh_${name} INTERFACE nh_${name}_lib)
    # An installed program of such a build finds them beside it (app/ gives the program the search path).
    set_target_properties(nh_${name}_lib PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS nh_${name}_lib LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/nighthouse)
  elseif(sources)
    add_library(nh_${name}_lib STATIC ${sources})
    target_link_libraries(nh_${name}_lib PUBLIC nh_options ${ARG_DEPS})
    target_link_libraries(nh_${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,nh_${name}_lib>")
  else()
    target_link_libraries(nh_${name} INTERFACE nh_options ${ARG_DEPS})
  endif()
endfunction()

# nh_test(<name> <folder> DEPS <targets...>)
# One test program per folder of tests/, registered with CTest test by test.
function(nh_test name folders)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(sources)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE nh_test_support ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "NH_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()
