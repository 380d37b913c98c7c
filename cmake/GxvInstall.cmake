# What `cmake --install` and the Debian package put where:
#   PREFIX/bin/gxhost
#   PREFIX/lib/gxvximage/        the module and the libraries it and gxhost share: private to us,
#                                so off the system's library path
#   PREFIX/share/man/man1/gxhost.1, PREFIX/share/bash-completion/completions/gxhost
#   PREFIX/share/doc/gxvximage/  the README and the licence texts
# Every run path is relative to the file that carries it ($ORIGIN), so an installed tree works
# wherever it is moved; gxhost finds the module the same way (HostSession::defaultModulePath).
set(GXV_INSTALL_LIBDIR lib/gxvximage)
set(GXV_INSTALL_DOCDIR share/doc/gxvximage)
set(_libraries gxvximage gxcore gxmfc gxwin vx_doz pxrl gxcolor gxfault)
set_target_properties(gxhost PROPERTIES INSTALL_RPATH "$ORIGIN/../${GXV_INSTALL_LIBDIR}")
set_target_properties(${_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS gxhost RUNTIME DESTINATION bin)
install(TARGETS ${_libraries} LIBRARY DESTINATION ${GXV_INSTALL_LIBDIR})

# The manual page and the completion are made from gxhost's --help texts after it is built (not
# in the fuzzing tree, which only runs its fuzzers).
find_program(GXV_HELP2MAN help2man)
if(GXV_HELP2MAN AND NOT GXV_BUILD_FUZZ)
  set(_man ${CMAKE_BINARY_DIR}/share/gxhost.1)
  set(_completion ${CMAKE_BINARY_DIR}/share/gxhost.bash)
  add_custom_command(OUTPUT ${_man} ${_completion}
                     COMMAND ${CMAKE_COMMAND} -DGXHOST=$<TARGET_FILE:gxhost> -DVERSION=${PROJECT_VERSION}
                             -DHELP2MAN=${GXV_HELP2MAN}
                             -DMAN=${_man} -DCOMPLETION=${_completion}
                             -P ${PROJECT_SOURCE_DIR}/cmake/GxhostDocs.cmake
                     DEPENDS gxhost ${PROJECT_SOURCE_DIR}/cmake/GxhostDocs.cmake
                     COMMENT "Making gxhost's manual page and bash completion from its help" VERBATIM)
  add_custom_target(gxhost_docs ALL DEPENDS ${_man} ${_completion})
  install(FILES ${_man} DESTINATION share/man/man1)
  install(FILES ${_completion} DESTINATION share/bash-completion/completions RENAME gxhost)
elseif(NOT GXV_HELP2MAN)
  message(STATUS "help2man not found: no manual page or bash completion for gxhost")
endif()

# gxhost compiles in four header-only libraries whose licences ask for their notices to travel
# with the program; Debian keeps each one's in its copyright file.
set(_notices "gxvximage\n\ngxhost compiles in the header-only libraries below; their licences follow.\n")
foreach(_package libcli11-dev nlohmann-json3-dev libcpp-httplib-dev libstb-dev)
  set(_file /usr/share/doc/${_package}/copyright)
  if(EXISTS ${_file})
    file(READ ${_file} _text)
    string(APPEND _notices "\n==== ${_package}\n\n${_text}")
  else()
    string(APPEND _notices "\n==== ${_package}: its licence text was not found on the build machine\n")
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/share/copyright "${_notices}")
install(FILES ${CMAKE_BINARY_DIR}/share/copyright README.md DESTINATION ${GXV_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${GXV_INSTALL_DOCDIR} OPTIONAL)
install(FILES docs/serve.png DESTINATION ${GXV_INSTALL_DOCDIR}/docs)
