# gxv_platform_library(NAME DIR): a shared library of every .cpp in the folder, with
# platform/ as the include root so that users write #include "doz/ViewsPackage.h".
function(gxv_platform_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A layer that has no sources yet still links, so the tree configures at every step.
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${name} SHARED ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
endfunction()

# gxv_test_suite(NAME DIR LIBS...): one GoogleTest executable for a test folder; each test
# case becomes its own ctest entry. Tests run with the build's bin/ as working folder.
function(gxv_test_suite name dir)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
