# The Debian package: `cpack -G DEB` in the build folder after a build.
# Its dependencies are found from the installed binaries (dpkg-shlibdeps);
# the binaries are stripped; the copyright and changelog documents go to
# share/doc/morvelin as Debian expects.
set(MORVELIN_PACKAGE_MAINTAINER "Morvelin developers <morvelin@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(MORVELIN_VERSION ${PROJECT_VERSION})
set(MORVELIN_MAINTAINER ${MORVELIN_PACKAGE_MAINTAINER})
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/morvelin)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND sh -c "gzip -9 -n -c '${CMAKE_BINARY_DIR}/packaging/changelog' > '${CMAKE_BINARY_DIR}/packaging/changelog.gz'"
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${doc_dir})

set(CPACK_PACKAGE_NAME morvelin)
set(CPACK_PACKAGE_VENDOR "the Morvelin developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MORVELIN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of programs for the Vortan effects processor")
set(CPACK_PACKAGE_INSTALL_DIRECTORY morvelin)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MORVELIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Morvelin edits the programs (Nodrels) of the Vortan, an outboard digital
effects processor, as text or as a graphic of modules and their audio and
control connections. It keeps plain (.ndr) and extended (.ndx) program
files, builds programs from a library of SuperModules, prints and exports
the graphic, and sends programs to the device and fetches them, its module
database and its files, over MIDI (ALSA or JACK) or a serial line.

The package holds the editor, morvelin, and the command-line tool
morvelin-cli, with a demo module database, demo programs and a demo
library.")
include(CPack)
