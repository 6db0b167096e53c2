# CPack settings for the Debian package: `cpack -G DEB` in the build directory writes the .deb.
set(TARNWICK_PACKAGE_MAINTAINER "Tarnwick maintainers <maintainers@tarnwick.example>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Brannox's Tarnwick")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TARNWICK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and extractor for SGA archives")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships programs without their debugging sections.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARNWICK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies come from the libraries the programs really link, not from a hand-kept list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary becomes the first line; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Brannox's Tarnwick opens SGA archives of format versions 2, 4, 5, 6, 7, 9 and
10, shows their directories as a tree with the files of each directory listed
by name, size, packed size and modification time, and extracts a directory or a
single file to a chosen destination. Archives are only read, never changed.

The package holds the window program, tarnwick, and its command-line
companion, tarnwick-cli. The window's preview decodes images in a separate,
resource-limited process, tarnwick-decode.")

# `package_source` makes a tarball of the sources without build trees or history.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)
