# The Debian package, made with CPack (scripts/package): the desktop program
# and squarepic-cli with their desktop entry, icons and AppStream metadata,
# as the install rules of src/ place them. dpkg-shlibdeps reads the
# libraries the programs link against and names their packages.
# The package's copyright file names the libraries the programs link and
# where their packages keep their licences.
install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright DESTINATION share/doc/squarepic)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME squarepic)
set(CPACK_PACKAGE_VENDOR "the SquarePic developers")
set(CPACK_PACKAGE_CONTACT "the SquarePic developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "square, resized copies of pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "SquarePic makes square copies of pictures at a chosen edge length and saves them as
24-bit bitmap files. It reads JPEG, PNG, BMP, GIF, icon, cursor, PCX, WebP,
TIFF, HEIC and AVIF files.
Its window is in Chinese. squarepic-cli does the same on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's font is the Song face of AR PL UMing, whose lines are close
# enough for the layout; dpkg-shlibdeps adds the libraries after it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming")
# Qt's standard dialogs use the desktop's font, best with a sans-serif
# Chinese face, and read in the desktop's language with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
# Where libheif loads its HEVC and AV1 decoders as plugins (Debian 13 on),
# dpkg-shlibdeps cannot see them; the package names them itself.
file(STRINGS "${LibHeif_INCLUDE_DIR}/libheif/heif_version.h" heif_plugin_line REGEX "LIBHEIF_PLUGIN_DIRECTORY")
if(heif_plugin_line MATCHES "\"([^\"]+)\"" AND IS_DIRECTORY "${CMAKE_MATCH_1}")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libheif-plugin-libde265, libheif-plugin-dav1d")
endif()
include(CPack)
