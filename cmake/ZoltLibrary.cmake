# zolt_library(<name> [EXCLUDE <files>...] [SUBDIRS <folders>...] [DEPS <targets>...]): one
# static library from the .cpp files of the calling folder and of its listed subfolders (less
# the excluded ones), with the repository root as include root. A folder without sources yet
# gives an interface library, so every folder of the layout builds from the start.
function(zolt_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;SUBDIRS;DEPS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subdir ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The time limit of every test [s]: a test that hangs fails instead of holding up the run. It
# leaves room for the sanitizer build on a loaded machine, whose slowest tests take about
# three minutes.
set(ZOLT_TEST_TIMEOUT 900 CACHE STRING "Time limit of each test in seconds")

# zolt_test(<name> [SUBDIRS <folders>...] [DEPS <targets>...] [QT]): one GoogleTest executable
# from the *_test.cpp files of the calling folder and of its listed subfolders, each test case
# registered with CTest with the time limit.
function(zolt_test name)
  cmake_parse_arguments(ARG "QT" "" "SUBDIRS;DEPS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(subdir ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*_test.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    return()
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  add_executable(${name} ${sources} ${support})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZOLT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    ZOLT_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
    ZOLT_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ZOLT_TEST_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()
