# The Debian package of the program: `cpack -G DEB` in the build folder makes
# tabulon_<version>_<arch>.deb with the binary, the desktop entry, the icons, the session MIME
# type and the AppStream metainfo. Its dependencies are computed from the binary by
# dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_PACKAGE_NAME tabulon)
set(CPACK_PACKAGE_VENDOR "The Tabulon developers")
set(CPACK_PACKAGE_CONTACT "The Tabulon developers <tabulon@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Matrix calculator that works like a pocket calculator")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Type matrices into a grid, store them under names and compute with them: sums, "
    "products, quotients, determinants, inverses, transposes, triangular forms, LU "
    "decompositions. Sessions keep the stored matrices in exact JSON files.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries alone do not open a window: Qt's xcb and Wayland platform plugins come with
# qt6-qpa-plugins, which libqt6gui6 only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# Only the program is packaged: the test and benchmark targets install nothing.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
