# gxv_platform_library(NAME DIR): a shared library of every .cpp in the folder, with
# platform/ as the include root so that users write #include "color/ColorProfile.h".
function(gxv_platform_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A layer that has no sources yet still links, so the tree configures at every step.
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${name} SHARED ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC gxstatus)
endfunction()

# gxv_test_suite(NAME DIR LIBS...): one GoogleTest executable for a test folder and the folders
# in it; each test case becomes its own ctest entry. Tests run with the build's bin/ as working
# folder.
function(gxv_test_suite name dir)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# gxv_module_layer(NAME [BELOW lower layers...]): the module folder NAME as an object library.
# It sees only its own folder and the folders of the layers it is built on, through a view of
# the tree made of symbolic links, so an include that reaches a higher layer does not compile.
function(gxv_module_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 _layer "" "" "BELOW")
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  set(_view ${CMAKE_CURRENT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${_view})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${name} ${_view}/${name} SYMBOLIC)
  add_library(vx_${name} OBJECT ${_sources})
  target_include_directories(vx_${name} PUBLIC ${_view})
  foreach(_lower IN LISTS _layer_BELOW)
    target_link_libraries(vx_${name} PUBLIC vx_${_lower})
  endforeach()
  target_link_libraries(vx_${name} PUBLIC gxcore pxrl vx_doz gxmfc gxwin)
endfunction()

# gxv_layer_check(TARGET PREFIX LAYERS...): before TARGET links, on every build, checks that each
# folder of the current source folder includes (as PREFIX<folder>/...) only the folders it stands
# on; LAYERS, lowest first, say which those are (see cmake/CheckLayerIncludes.cmake).
function(gxv_layer_check target prefix)
  list(JOIN ARGN "," _order)
  add_custom_target(${target}_layers
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DPREFIX=${prefix} -DLAYERS=${_order}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
    COMMENT "Checking the order of the folders of ${target}" VERBATIM)
  add_dependencies(${target} ${target}_layers)
endfunction()
