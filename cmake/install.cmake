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

# Folders made by the install are rwxr-xr-x whatever the umask, as a Debian package wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The language server beside it, which finds the data in the same share directory.
add_executable(spelvane-lsp_installed lsp/main.cpp)
target_link_libraries(spelvane-lsp_installed PRIVATE spelvane_lsp)
target_compile_definitions(spelvane-lsp_installed PRIVATE SPELVANE_SHARE_FROM_BIN="${share_from_bin}")
set_target_properties(spelvane-lsp_installed PROPERTIES
                      OUTPUT_NAME spelvane-lsp
                      RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/for-install")

install(TARGETS Spelvane_installed spelvane-lsp_installed Jobforge
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The maintainer of the Debian package, whom its changelog names too: set before the changelog
# is written, so that a first configure gives the same file as a second one.
set(SPELVANE_MAINTAINER "Spelvane maintainers <maintainers@spelvane.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# The manual pages and the changelog are installed compressed, without a name or time stamp in
# the gzip header, so that two builds give the same bytes.
set(SPELVANE_DOC_BUILD "${PROJECT_BINARY_DIR}/doc")
file(MAKE_DIRECTORY "${SPELVANE_DOC_BUILD}")
configure_file(packaging/changelog.in "${SPELVANE_DOC_BUILD}/changelog" @ONLY)
set(compressed "")
foreach(f man/Spelvane.1 man/Jobforge.1 man/spelvane-lsp.1 "${SPELVANE_DOC_BUILD}/changelog")
  get_filename_component(name "${f}" NAME)
  get_filename_component(source "${f}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
  add_custom_command(OUTPUT "${SPELVANE_DOC_BUILD}/${name}.gz"
                     COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" "${source}"
                             "${SPELVANE_DOC_BUILD}/${name}.gz"
                     DEPENDS "${source}" COMMENT "Compressing ${name}" VERBATIM)
  list(APPEND compressed "${SPELVANE_DOC_BUILD}/${name}.gz")
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES "${SPELVANE_DOC_BUILD}/Spelvane.1.gz" "${SPELVANE_DOC_BUILD}/Jobforge.1.gz"
              "${SPELVANE_DOC_BUILD}/spelvane-lsp.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# share/doc/spelvane: the copyright file (ours, then the notices of the Debian packages that
# the word lists are made from, as they stand on this machine), the changelog, the user's
# guide and the documents, the schema of the JSON report, the editor set-ups and the examples.
set(SPELVANE_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/spelvane")
file(READ packaging/copyright copyright)
foreach(package wamerican-large wbritish-large wngerman wswiss)
  set(notice "${SPELVANE_DICT_DIR}/../doc/${package}/copyright")
  get_filename_component(notice "${notice}" ABSOLUTE)
  if(EXISTS "${notice}")
    file(READ "${notice}" text)
    string(APPEND copyright "\n\nThe notice of the Debian package ${package}\n"
           "--------------------------------------------------------------------------\n\n${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${notice}")
  endif()
endforeach()
set(written "")
if(EXISTS "${SPELVANE_DOC_BUILD}/copyright")
  file(READ "${SPELVANE_DOC_BUILD}/copyright" written)
endif()
if(NOT written STREQUAL copyright)
  file(WRITE "${SPELVANE_DOC_BUILD}/copyright" "${copyright}")
endif()
install(FILES "${SPELVANE_DOC_BUILD}/copyright" "${SPELVANE_DOC_BUILD}/changelog.gz" README.md
        docs/behaviour.md docs/design.md docs/benchmarks.md docs/report.schema.json
        DESTINATION "${SPELVANE_DOCDIR}")
install(DIRECTORY editors/ DESTINATION "${SPELVANE_DOCDIR}/editors")
install(DIRECTORY examples/ DESTINATION "${SPELVANE_DOCDIR}/examples")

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
set(CPACK_PACKAGE_NAME spelvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spelling and orthography checker for TeX and LaTeX")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Spelvane reads a TeX or LaTeX source word by word, following category codes,\n\
groups, math, comments, control sequences and environments, looks every word up\n\
in word lists and reports unknown words and punctuation and capitalisation\n\
problems as file:line:column lines that editors jump to, or as JSON Lines.\n\
English and German word lists and info files come with it. Jobforge writes\n\
editor batch files from a template.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPELVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION tex)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
