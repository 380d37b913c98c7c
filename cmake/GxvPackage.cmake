# `cpack -G DEB` (scripts/package) packs what the install rules install, under /usr. Its Depends
# are read from the shared libraries gxhost and the module link (dpkg-shlibdeps), so apt brings
# exactly the runtime packages the build used and no -dev package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gxvximage)
set(CPACK_PACKAGE_VENDOR "gxvximage developers")
set(CPACK_PACKAGE_CONTACT "gxvximage developers <gxvximage@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lenticular imaging toolkit: the gxvximage module and its host gxhost")
set(CPACK_PACKAGE_DESCRIPTION
    "gxhost makes lenticular prints from the command line or in a web browser on this computer: "
    "views packages from pictures, composite views flattened by depth, interlaced print TIFFs for a "
    "lens sheet and a printer, pitch tests, previews and job files, through the gxvximage module.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, chromium")
# The build's debugging information stays in the build tree.
set(CPACK_STRIP_FILES ON)
include(CPack)
