# Finds dav1d and its header, natively and in the cross-built libraries
# alike. Defines the imported target Dav1d::dav1d. The program decodes
# AV1 through it itself, in place of libheif's own dav1d decoder.
find_path(Dav1d_INCLUDE_DIR NAMES dav1d/dav1d.h)
find_library(Dav1d_LIBRARY NAMES dav1d)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Dav1d REQUIRED_VARS Dav1d_LIBRARY Dav1d_INCLUDE_DIR)

if(Dav1d_FOUND AND NOT TARGET Dav1d::dav1d)
  add_library(Dav1d::dav1d UNKNOWN IMPORTED)
  set_target_properties(Dav1d::dav1d PROPERTIES
    IMPORTED_LOCATION "${Dav1d_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Dav1d_INCLUDE_DIR}")
endif()
mark_as_advanced(Dav1d_INCLUDE_DIR Dav1d_LIBRARY)
