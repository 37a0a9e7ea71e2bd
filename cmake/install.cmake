# Installation and the Debian package: the two programs and the language server, their manual
# pages, and the info files and word lists in share/spelvane/, where the installed checker
# looks for those that it finds neither under their own names nor in SPELL.
include(GNUInstallDirs)

set(SPELVANE_DATADIR "${CMAKE_INSTALL_DATADIR}/spelvane")
# The installed program finds its data relative to its own place, so that a tree staged with
# DESTDIR, or moved as a whole, works where it lies.
file(RELATIVE_PATH share_from_bin "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/spelvane")

# The copy of the checker that is installed: the same program as the build tree's Spelvane,
# which alone also looks in the share directory. Tests run the build tree's, which never does.
add_executable(Spelvane_installed checker/main.cpp)
target_link_libraries(Spelvane_installed PRIVATE spelvane_core)
target_compile_definitions(Spelvane_installed PRIVATE SPELVANE_SHARE_FROM_BIN="${share_from_bin}")
set_target_properties(Spelvane_installed PROPERTIES
                      OUTPUT_NAME Spelvane
                      RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/for-install")

# The language server beside it, which finds the data in the same share directory.
add_executable(spelvane-lsp_installed lsp/main.cpp)
target_link_libraries(spelvane-lsp_installed PRIVATE spelvane_lsp)
target_compile_definitions(spelvane-lsp_installed PRIVATE SPELVANE_SHARE_FROM_BIN="${share_from_bin}")
set_target_properties(spelvane-lsp_installed PROPERTIES
                      OUTPUT_NAME spelvane-lsp
                      RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/for-install")

install(TARGETS Spelvane_installed spelvane-lsp_installed Jobforge
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES man/Spelvane.1 man/Jobforge.1 man/spelvane-lsp.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The data: every data/*.inf, and every file that a build step names with
#   set_property(GLOBAL APPEND PROPERTY SPELVANE_DATA_FILES <built file>...)
# (the word lists made in the build tree). Collected once the whole project is configured, so
# the order of the CMakeLists does not matter. Spelvane.inf, which a plain
# "Spelvane -c paper.tex english.twl" needs, comes from examples/ while nothing else gives it.
function(spelvane_install_data)
  file(GLOB infos CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/*.inf")
  get_property(built GLOBAL PROPERTY SPELVANE_DATA_FILES)
  set(names "")
  foreach(f IN LISTS infos built)
    get_filename_component(name "${f}" NAME)
    list(APPEND names "${name}")
  endforeach()
  if(infos OR built)
    install(FILES ${infos} ${built} DESTINATION "${SPELVANE_DATADIR}")
  endif()
  if(NOT "Spelvane.inf" IN_LIST names)
    install(FILES "${PROJECT_SOURCE_DIR}/examples/sample.inf" DESTINATION "${SPELVANE_DATADIR}"
            RENAME Spelvane.inf)
  endif()
endfunction()
cmake_language(DEFER CALL spelvane_install_data)

# cpack -G DEB in the build tree makes spelvane_<version>_<arch>.deb; dpkg-shlibdeps (dpkg-dev)
# computes its Depends.
set(SPELVANE_MAINTAINER "Spelvane maintainers <maintainers@spelvane.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME spelvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spelling and orthography checker for TeX and LaTeX")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Spelvane reads a TeX or LaTeX source word by word, following category codes, groups,\n\
math, comments, control sequences and environments, looks every word up in word lists and\n\
reports unknown words and punctuation and capitalisation problems as file:line:column lines\n\
that editors jump to. Jobforge writes editor batch files from a template.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPELVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION tex)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
