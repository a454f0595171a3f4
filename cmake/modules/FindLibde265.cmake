# Finds libde265, the HEVC decoder, and its header, through pkg-config's
# libde265 where it answers and by name where not. Defines the imported
# target Libde265::de265.
#
# The Windows program's libde265 is a static library; its header is told
# so, lest a compiler that reads its DLL markings look for its functions in
# a DLL.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_Libde265 QUIET libde265)
endif()
find_path(Libde265_INCLUDE_DIR NAMES libde265/de265.h HINTS ${PC_Libde265_INCLUDE_DIRS})
find_library(Libde265_LIBRARY NAMES de265 HINTS ${PC_Libde265_LIBRARY_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Libde265 REQUIRED_VARS Libde265_LIBRARY Libde265_INCLUDE_DIR
  VERSION_VAR PC_Libde265_VERSION)

if(Libde265_FOUND AND NOT TARGET Libde265::de265)
  add_library(Libde265::de265 UNKNOWN IMPORTED)
  set_target_properties(Libde265::de265 PROPERTIES
    IMPORTED_LOCATION "${Libde265_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Libde265_INCLUDE_DIR}")
  if(WIN32)
    # libde265 decodes on threads of its own.
    find_package(Threads REQUIRED)
    set_target_properties(Libde265::de265 PROPERTIES
      INTERFACE_COMPILE_DEFINITIONS LIBDE265_STATIC_BUILD
      INTERFACE_LINK_LIBRARIES Threads::Threads)
  endif()
endif()
mark_as_advanced(Libde265_INCLUDE_DIR Libde265_LIBRARY)
