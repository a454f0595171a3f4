# Finds libde265 and its header, natively and in the cross-built libraries
# alike. Defines the imported target Libde265::de265. The program decodes
# HEVC through it itself, in place of libheif's own libde265 decoder.
find_path(Libde265_INCLUDE_DIR NAMES libde265/de265.h)
find_library(Libde265_LIBRARY NAMES de265)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Libde265 REQUIRED_VARS Libde265_LIBRARY Libde265_INCLUDE_DIR)

if(Libde265_FOUND AND NOT TARGET Libde265::de265)
  add_library(Libde265::de265 UNKNOWN IMPORTED)
  set_target_properties(Libde265::de265 PROPERTIES
    IMPORTED_LOCATION "${Libde265_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Libde265_INCLUDE_DIR}")
endif()
mark_as_advanced(Libde265_INCLUDE_DIR Libde265_LIBRARY)
