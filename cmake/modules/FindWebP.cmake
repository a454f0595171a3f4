# Finds libwebp's library, its demux library (which reads animations) and
# their headers, natively and in the cross-built libraries alike (Debian's
# package ships no CMake files of its own). Defines the imported targets
# WebP::webp and WebP::webpdemux.
#
# libwebp 1.3 and later keep the encoder's sharp RGB to YUV conversion in a
# library of its own, which a static libwebp leaves to the program.
find_path(WebP_INCLUDE_DIR NAMES webp/encode.h)
find_library(WebP_LIBRARY NAMES webp)
find_library(WebP_DEMUX_LIBRARY NAMES webpdemux)
if(WebP_LIBRARY MATCHES "\\.a$")
  find_library(WebP_SHARPYUV_LIBRARY NAMES sharpyuv)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(WebP REQUIRED_VARS WebP_LIBRARY WebP_DEMUX_LIBRARY WebP_INCLUDE_DIR)

if(WebP_FOUND AND NOT TARGET WebP::webp)
  add_library(WebP::webp UNKNOWN IMPORTED)
  set_target_properties(WebP::webp PROPERTIES
    IMPORTED_LOCATION "${WebP_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${WebP_INCLUDE_DIR}")
  if(WebP_SHARPYUV_LIBRARY)
    set_target_properties(WebP::webp PROPERTIES INTERFACE_LINK_LIBRARIES "${WebP_SHARPYUV_LIBRARY}")
  endif()
  add_library(WebP::webpdemux UNKNOWN IMPORTED)
  set_target_properties(WebP::webpdemux PROPERTIES
    IMPORTED_LOCATION "${WebP_DEMUX_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${WebP_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES WebP::webp)
endif()
mark_as_advanced(WebP_INCLUDE_DIR WebP_LIBRARY WebP_DEMUX_LIBRARY WebP_SHARPYUV_LIBRARY)
