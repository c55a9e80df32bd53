# zuv_expose(TARGET DIR): the include root TARGET gives those that link it. It holds one
# link, DIR's path below the source tree, to DIR itself, so `#include "Engine/Core/World.h"`
# reads the same everywhere while a target sees only the folders of what it links: an
# include from a layer it may not use does not compile.
function(zuv_expose name dir)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${rel})
    file(CREATE_LINK ${dir} ${root}/${rel} SYMBOLIC)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${root})
  else()
    target_include_directories(${name} PUBLIC ${root})
  endif()
endfunction()

# zuv_library(NAME DIR [DEPS ...] [PUBLIC_DEPS ...]): a static library of every .cpp under
# DIR. Sources are globbed so that adding a class file needs no CMake edit. DEPS are used by
# the sources only; PUBLIC_DEPS are named by the library's own headers.
function(zuv_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} PUBLIC ${ARG_PUBLIC_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
  endif()
  zuv_expose(${name} ${dir})
endfunction()

# zuv_test(NAME DIR LIBS...): one GoogleTest binary of every .cpp under DIR.
function(zuv_test name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/Tests/Support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ZUV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             ZUV_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # The test main sets the headless drivers and folders (see Tests/Support/TestMain.cpp).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()

# zuv_add_subdirectories(): adds every subfolder of the current folder that has a
# CMakeLists.txt, in name order; each is a unit of its own.
function(zuv_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
