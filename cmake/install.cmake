# What `cmake --install` puts where, following GNUInstallDirs: the program
# and the render command in bin, the viewing scene (and the page, when
# named) in share/arbolith, the book's figures as L-system files in
# share/arbolith/examples/abop, the manual pages and the README. Nothing
# else: the tests, benchmarks and tools are for building the program, not
# for its users.
#
# A Windows build installs the same things flat, as the zip holds them:
# arbolith.exe, view.pov, render.cmd, README.md, LICENSE and the page side by side
# (the Debian package carries the licence in its copyright file instead),
# and the figures in examples/abop.
include(GNUInstallDirs)

# The figures, one file each; a file added to the folder is installed
# once the build is configured again, which the glob asks for.
file(GLOB ARBOLITH_FIGURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/abop/*.ls)

# The page (one file, made by scripts/web with Emscripten, which this build
# does not need) is installed when it is named: the packages name it.
set(ARBOLITH_PAGE "" CACHE FILEPATH
    "The built page, build-web/arbolith.html of scripts/web, to install as arbolith.html beside view.pov")
if(ARBOLITH_PAGE AND NOT EXISTS "${ARBOLITH_PAGE}")
  message(FATAL_ERROR "ARBOLITH_PAGE names ${ARBOLITH_PAGE}, which is not there: run scripts/web first")
endif()

if(WIN32)
  install(TARGETS arbolith RUNTIME DESTINATION .)
  install(FILES scene/view.pov README.md LICENSE DESTINATION .)
  install(PROGRAMS scripts/render.cmd DESTINATION .)
  install(FILES ${ARBOLITH_FIGURES} DESTINATION examples/abop)
  if(ARBOLITH_PAGE)
    install(FILES ${ARBOLITH_PAGE} DESTINATION . RENAME arbolith.html)
  endif()
  return()
endif()

install(TARGETS arbolith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES scene/view.pov DESTINATION ${CMAKE_INSTALL_DATADIR}/arbolith)
install(FILES ${ARBOLITH_FIGURES} DESTINATION ${CMAKE_INSTALL_DATADIR}/arbolith/examples/abop)
if(ARBOLITH_PAGE)
  install(FILES ${ARBOLITH_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/arbolith RENAME arbolith.html)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The render command is scripts/render with the path from its folder to
# the scene and the version written in. The path is relative when both
# folders are, so that it holds for any prefix given to `cmake --install
# --prefix` and under DESTDIR staging; a folder configured absolute stays
# where it was configured, so the path is then the scene's full one.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(_arbolith_scene_from_bin ${CMAKE_INSTALL_FULL_DATADIR}/arbolith)
else()
  file(RELATIVE_PATH _arbolith_scene_from_bin /prefix/${CMAKE_INSTALL_BINDIR}
       /prefix/${CMAKE_INSTALL_DATADIR}/arbolith)
endif()
file(READ scripts/render _arbolith_render)
foreach(_arbolith_line "installed_scene=" "installed_version=")
  string(FIND "${_arbolith_render}" "\n${_arbolith_line}\n" _arbolith_at)
  if(_arbolith_at LESS 0)
    message(FATAL_ERROR "scripts/render has no line ${_arbolith_line} for the build to fill in")
  endif()
endforeach()
# In single quotes, as bash reads a folder name with blanks or quotes.
string(REPLACE "'" "'\\''" _arbolith_scene_from_bin "${_arbolith_scene_from_bin}")
string(REPLACE "\ninstalled_scene=\n" "\ninstalled_scene='${_arbolith_scene_from_bin}'\n"
       _arbolith_render "${_arbolith_render}")
string(REPLACE "\ninstalled_version=\n" "\ninstalled_version=${PROJECT_VERSION}\n"
       _arbolith_render "${_arbolith_render}")
file(WRITE ${PROJECT_BINARY_DIR}/arbolith-render "${_arbolith_render}")
# Configuring again when the script changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS scripts/render)
install(PROGRAMS ${PROJECT_BINARY_DIR}/arbolith-render DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, with the version and the installed paths written in; in
# a component of their own, since the Debian package holds them compressed
# instead (cmake/packaging.cmake).
foreach(_arbolith_page arbolith.1 arbolith-render.1)
  configure_file(man/${_arbolith_page}.in man/${_arbolith_page} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${_arbolith_page}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
endforeach()

# The tests of what is installed: they run the install, so they need only
# the program, and the roff checkers for the pages.
if(ARBOLITH_TESTS AND ARBOLITH_PROCESS_TESTS AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME Install.ExactlyTheUsersFiles
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:arbolith> ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR} ${CMAKE_INSTALL_MANDIR}
                   ${CMAKE_INSTALL_DOCDIR} "${ARBOLITH_PAGE}")
  add_test(NAME Install.TheReadmeAgreesWithTheProgramAndItsManualPage
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/readme_test.sh ${PROJECT_SOURCE_DIR}
                   $<TARGET_FILE:arbolith>)
  add_test(NAME Install.NoPackageWithoutThePage
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/package_page_test.sh ${PROJECT_BINARY_DIR})
  add_test(NAME Install.RenderInAnyFolderAndFromAnyPrefix
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/render_folders_test.sh
                   ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} $<TARGET_FILE:arbolith>)
  set_tests_properties(Install.RenderInAnyFolderAndFromAnyPrefix PROPERTIES SKIP_RETURN_CODE 77)
  foreach(_arbolith_page arbolith.1 arbolith-render.1)
    add_test(NAME Install.ManualPageIsCleanRoff.${_arbolith_page}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/manpage_test.sh
                     ${PROJECT_BINARY_DIR}/man/${_arbolith_page} ${CMAKE_INSTALL_PREFIX})
    set_tests_properties(Install.ManualPageIsCleanRoff.${_arbolith_page}
                         PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
  include(${PROJECT_SOURCE_DIR}/cmake/test_shares.cmake)
  arbolith_share_processors()
endif()
