# Finds libheif and its header, natively and in the cross-built libraries
# alike. Defines the imported target LibHeif::heif.
find_path(LibHeif_INCLUDE_DIR NAMES libheif/heif.h)
find_library(LibHeif_LIBRARY NAMES heif)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibHeif REQUIRED_VARS LibHeif_LIBRARY LibHeif_INCLUDE_DIR)

if(LibHeif_FOUND AND NOT TARGET LibHeif::heif)
  add_library(LibHeif::heif UNKNOWN IMPORTED)
  set_target_properties(LibHeif::heif PROPERTIES
    IMPORTED_LOCATION "${LibHeif_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${LibHeif_INCLUDE_DIR}")
endif()
mark_as_advanced(LibHeif_INCLUDE_DIR LibHeif_LIBRARY)
