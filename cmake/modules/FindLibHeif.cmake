# Finds libheif and its header, natively and in the cross-built libraries
# alike. Defines the imported target LibHeif::heif.
#
# The Windows program's libheif is a static library with its two decoders
# built in, libde265 (HEIC) and dav1d (AVIF), which are linked after it. Its
# header is told so, lest a compiler that reads its DLL markings look for
# its functions in a DLL.
find_path(LibHeif_INCLUDE_DIR NAMES libheif/heif.h)
find_library(LibHeif_LIBRARY NAMES heif)
set(libheif_required LibHeif_LIBRARY LibHeif_INCLUDE_DIR)
if(WIN32)
  find_package(Libde265 REQUIRED)
  find_library(LibHeif_DAV1D_LIBRARY NAMES dav1d)
  list(APPEND libheif_required LibHeif_DAV1D_LIBRARY)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibHeif REQUIRED_VARS ${libheif_required})

if(LibHeif_FOUND AND NOT TARGET LibHeif::heif)
  add_library(LibHeif::heif UNKNOWN IMPORTED)
  set_target_properties(LibHeif::heif PROPERTIES
    IMPORTED_LOCATION "${LibHeif_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${LibHeif_INCLUDE_DIR}")
  if(WIN32)
    # libheif decodes tiles on threads of its own (std::thread).
    find_package(Threads REQUIRED)
    set_target_properties(LibHeif::heif PROPERTIES
      INTERFACE_COMPILE_DEFINITIONS LIBHEIF_STATIC_BUILD
      INTERFACE_LINK_LIBRARIES "Libde265::de265;${LibHeif_DAV1D_LIBRARY};Threads::Threads")
  endif()
endif()
mark_as_advanced(LibHeif_INCLUDE_DIR LibHeif_LIBRARY LibHeif_DAV1D_LIBRARY)
unset(libheif_required)
