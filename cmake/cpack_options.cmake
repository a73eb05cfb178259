# Read by cpack once per generator it runs, after the settings of
# cmake/packaging.cmake. No package without the page: a build configured
# without -DARBOLITH_PAGE (the plain build of the README) installs no
# arbolith.html, while the program's --help and its manual page send the
# user to it. The refusal comes before cpack installs or packs anything.
list(GET CPACK_ARBOLITH_FOLDERS 0 _arbolith_source)
list(GET CPACK_ARBOLITH_FOLDERS 1 _arbolith_build)
if(NOT CPACK_ARBOLITH_PAGE)
  message(FATAL_ERROR
    "arbolith: no package without the page, arbolith.html, which --help and the "
    "manual page point to. Make the page and name it, then run cpack again:\n"
    "  cd \"${_arbolith_source}\" && bash scripts/web\n"
    "  cmake -B \"${_arbolith_build}\" -DARBOLITH_PAGE=\"${_arbolith_source}/build-web/arbolith.html\"")
elseif(NOT EXISTS "${CPACK_ARBOLITH_PAGE}")
  message(FATAL_ERROR
    "arbolith: the page ${CPACK_ARBOLITH_PAGE}, named by ARBOLITH_PAGE, is gone: "
    "make it again with `bash scripts/web` in ${_arbolith_source}.")
endif()
# A Debian package installs under /usr, whatever
# prefix the build was configured for (/usr/local by default, which is the
# local administrator's and which a package must not touch); the install
# rules are relative to the prefix and the render command finds its scene
# from its own folder, so nothing else changes with it.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
