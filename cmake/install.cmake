# Installation and the Debian package: the binary, the gzipped manual page, the examples, the editor
# files and the bash completion (component runtime, the one the .deb holds); the library, its header,
# its CMake package and its pkg-config file (component development); and the CPack settings of the
# .deb (scripts/package.sh builds it).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The library: find_package(modasp) gives the target modasp::modasp; pkg-config the package modasp.
install(TARGETS modasp_core EXPORT modaspTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/modasp/modasp.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/modasp COMPONENT development)
install(EXPORT modaspTargets NAMESPACE modasp:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/modasp
        COMPONENT development)
configure_package_config_file(cmake/modasp-config.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/modasp-config.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/modasp)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/modasp-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/modasp-config.cmake ${CMAKE_CURRENT_BINARY_DIR}/modasp-config-version.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/modasp COMPONENT development)
# The pkg-config file names the prefix the files are installed under, known only when installing.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/modasp.pc.in\" \"${CMAKE_CURRENT_BINARY_DIR}/modasp.pc\" @ONLY)
  " COMPONENT development)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/modasp.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)


# The program, its files and its package.
if(MODASP_PROGRAM)
  # The manual page is installed gzipped, with maximum compression and no name or time stamp in the
  # header, so that the same page always gives the same bytes.
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  set(MODASP_MAN_GZ ${CMAKE_CURRENT_BINARY_DIR}/doc/modasp.1.gz)
  set(MODASP_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${MODASP_MAN_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/doc
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/modasp.1 > ${MODASP_MAN_GZ}
    DEPENDS doc/modasp.1
    COMMENT "Compressing the manual page")
  add_custom_command(OUTPUT ${MODASP_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/doc
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${MODASP_CHANGELOG_GZ}
    DEPENDS packaging/changelog
    COMMENT "Compressing the package changelog")
  add_custom_target(manpage ALL DEPENDS ${MODASP_MAN_GZ} ${MODASP_CHANGELOG_GZ})

  install(TARGETS modasp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES ${MODASP_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
  install(DIRECTORY examples DESTINATION ${CMAKE_INSTALL_DATADIR}/modasp COMPONENT runtime FILES_MATCHING PATTERN "*.ma")
  install(DIRECTORY editors/vim editors/vscode DESTINATION ${CMAKE_INSTALL_DATADIR}/modasp/editors COMPONENT runtime)
  install(FILES editors/bash/modasp DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT runtime)
  install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
  install(FILES ${MODASP_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)

  # The Debian package.
  set(CPACK_PACKAGE_NAME modasp)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "modasp maintainers <maintainers@users.noreply.example>")
  set(CPACK_PACKAGE_VENDOR "modasp maintainers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "translator from a typed modelling language to answer-set programs")
  # CPack writes the summary as the first line of the description and indents this paragraph.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "modasp reads a model written in a small typed modelling language (sorts,
  objects, function constants, variables, and rules written as formulas) and
  prints an equivalent answer-set program on standard output, one that clingo
  reads directly when asked. It can also run clingo and print the answer sets
  in the model's own terms.

  The package holds the translator, its manual page, example models, syntax
  highlighting for Vim and VS Code, and bash completion.")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS gringo)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_MD5SUMS ON)
  # The package's files as Debian expects them: stripped binaries, directories 0755.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_GENERATOR DEB)
  # The package ships the program only: the library and its files stay for `cmake --install`.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_CURRENT_BINARY_DIR};modasp;runtime;/")
  include(CPack)
endif()
