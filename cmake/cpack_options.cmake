# Read by cpack once per generator it runs, after the settings of
# cmake/packaging.cmake. A Debian package installs under /usr, whatever
# prefix the build was configured for (/usr/local by default, which is the
# local administrator's and which a package must not touch); the install
# rules are relative to the prefix and the render command finds its scene
# from its own folder, so nothing else changes with it.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
