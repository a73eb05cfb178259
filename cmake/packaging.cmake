# The packages, both from this one project and its one version: a Debian
# package of the Linux build (cpack -G DEB, arbolith_X.Y.Z_amd64.deb) and a
# zip of the Windows build (cpack -G ZIP, arbolith-X.Y.Z-win64.zip). They
# hold what cmake/install.cmake installs; the Debian package adds its
# copyright file and changelog, which only a package carries.
set(CPACK_PACKAGE_NAME arbolith)
set(CPACK_PACKAGE_VENDOR "arbolith maintainers")
set(CPACK_PACKAGE_CONTACT "arbolith maintainers <maintainers@users.noreply.c-seed-12c070e9.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "grows 3-D plants from L-system seeds for POV-Ray")
set(CPACK_PACKAGE_DESCRIPTION
    "arbolith asks for a one-line L-system seed and a depth, grows the plant the
seed describes with a turtle, and writes it as Plant.inc, a POV-Ray include
file that declares the object Plant, one cylinder per segment. Every number
in the file is exact to its last printed digit and the same on every
machine. The package also holds arbolith-render, which renders the plant to
a PNG through a viewing scene framed on the plant, with POV-Ray.")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
# MIT: LICENSE in the source tree and the zip, its text in the Debian
# copyright file as Expat (Debian's name for it).
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  # Its prefix, /usr, is set per generator in cmake/cpack_options.cmake.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS povray)
  # Depends from what the program is linked with, whether the C++ runtime
  # is linked in or not: dpkg-shlibdeps reads it off the binary.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The render command is a bash script using awk, both essential in Debian.
  # The copyright file and the changelog, in a component of their own that
  # a plain `cmake --install` leaves out and the package takes in.
  set(_arbolith_doc ${PROJECT_BINARY_DIR}/debian-doc)
  file(MAKE_DIRECTORY ${_arbolith_doc})
  # The changelog's first entry is of this version. A package whose version
  # has no Debian revision is a native one, whose changelog is changelog.gz.
  configure_file(packaging/debian/changelog.in ${_arbolith_doc}/changelog @ONLY)
  execute_process(COMMAND gzip -9nc ${_arbolith_doc}/changelog
                  OUTPUT_FILE ${_arbolith_doc}/changelog.gz RESULT_VARIABLE _arbolith_gzip)
  if(NOT _arbolith_gzip EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the Debian changelog")
  endif()
  install(FILES packaging/debian/copyright ${_arbolith_doc}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  # Debian's manual pages are compressed: the package takes these in place
  # of the plain ones of the component "manual".
  foreach(_arbolith_page arbolith.1 arbolith-render.1)
    execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${_arbolith_page}
                    OUTPUT_FILE ${_arbolith_doc}/${_arbolith_page}.gz
                    RESULT_VARIABLE _arbolith_gzip)
    if(NOT _arbolith_gzip EQUAL 0)
      message(FATAL_ERROR "gzip could not compress the manual page ${_arbolith_page}")
    endif()
    install(FILES ${_arbolith_doc}/${_arbolith_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT debian EXCLUDE_FROM_ALL)
  endforeach()
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()

# Both packages hold the page, which --help and the manual page point to:
# cmake/cpack_options.cmake refuses to make one from a build that names
# none, rather than leave a package whose help names a missing file.
set(CPACK_ARBOLITH_PAGE "${ARBOLITH_PAGE}")
set(CPACK_ARBOLITH_FOLDERS "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
include(CPack)
