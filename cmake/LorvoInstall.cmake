# Install layout and the Debian package.
#
# The program reads its catalogue from its own folder, so the program and the
# catalogue get a folder of their own (<prefix>/lib/lorvo-client), and a link
# in <prefix>/bin puts the program on the PATH. The desktop entry, the icons,
# the file type of saved CDs and the AppStream data go where desktops look.
include(GNUInstallDirs)

option(LORVO_INSTALL_DEMO_CATALOGUE "Install the demo catalogue beside the program" ON)
if(WIN32)
  set(lorvo_default_appdir ".")
else()
  set(lorvo_default_appdir "lib/lorvo-client")
endif()
set(LORVO_INSTALL_APPDIR "${lorvo_default_appdir}" CACHE STRING
    "Folder of the program and its catalogue: under the install prefix, or absolute")

if(IS_ABSOLUTE "${LORVO_INSTALL_APPDIR}")
  set(lorvo_appdir_at_install "${LORVO_INSTALL_APPDIR}")
  set(lorvo_launcher_target "${LORVO_INSTALL_APPDIR}/lorvo-client")
else()
  set(lorvo_appdir_at_install "\${CMAKE_INSTALL_PREFIX}/${LORVO_INSTALL_APPDIR}")
  # A relative link keeps working wherever the tree is unpacked.
  file(RELATIVE_PATH lorvo_launcher_target "/prefix/${CMAKE_INSTALL_BINDIR}"
       "/prefix/${LORVO_INSTALL_APPDIR}/lorvo-client")
endif()

install(TARGETS lorvo-client RUNTIME DESTINATION "${LORVO_INSTALL_APPDIR}")

if(LORVO_INSTALL_DEMO_CATALOGUE)
  # The build writes the demo catalogue beside the program (tools/CMakeLists.txt);
  # only its files, never the programs next to them.
  set(lorvo_catalogue_dir "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  install(CODE "
    file(GLOB lorvo_catalogue_files LIST_DIRECTORIES false
         \"${lorvo_catalogue_dir}/*.scl\" \"${lorvo_catalogue_dir}/*.jpg\"
         \"${lorvo_catalogue_dir}/info.txt\" \"${lorvo_catalogue_dir}/Remarks.rtf\")
    if(NOT lorvo_catalogue_files)
      message(FATAL_ERROR \"No catalogue in ${lorvo_catalogue_dir}: build the lorvo_demo_catalogue target first.\")
    endif()
    file(INSTALL DESTINATION \"${lorvo_appdir_at_install}\" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         FILES \${lorvo_catalogue_files})
  ")
endif()

if(UNIX AND NOT APPLE)
  install(CODE "
    set(lorvo_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lorvo-client\")
    get_filename_component(lorvo_link_dir \"\${lorvo_link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${lorvo_link_dir}\")
    message(STATUS \"Installing: \${lorvo_link} -> ${lorvo_launcher_target}\")
    file(CREATE_LINK \"${lorvo_launcher_target}\" \"\${lorvo_link}\" SYMBOLIC)
  ")

  set(lorvo_data "${PROJECT_SOURCE_DIR}/data")
  install(FILES "${lorvo_data}/com.lorvo.Client.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${lorvo_data}/com.lorvo.Client.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  install(FILES "${lorvo_data}/com.lorvo.Client.mime.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
          RENAME com.lorvo.Client.xml)
  install(DIRECTORY "${lorvo_data}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons"
          FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")

  # The manual page is written from the program's own --help; it and the
  # changelog are compressed as Debian's policy asks (gzip -9n: no name, no
  # time stamp, so the bytes are the same on every build).
  set(lorvo_doc_out "${CMAKE_BINARY_DIR}/doc")
  add_custom_command(
    OUTPUT "${lorvo_doc_out}/lorvo-client.1.gz" "${lorvo_doc_out}/changelog.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${lorvo_doc_out}"
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:lorvo-client> -DVERSION=${PROJECT_VERSION}
            -DOUT=${lorvo_doc_out}/lorvo-client.1 -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
    COMMAND gzip -9nf "${lorvo_doc_out}/lorvo-client.1"
    COMMAND ${CMAKE_COMMAND} -E copy "${lorvo_data}/changelog" "${lorvo_doc_out}/changelog"
    COMMAND gzip -9nf "${lorvo_doc_out}/changelog"
    DEPENDS lorvo-client "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake" "${lorvo_data}/changelog"
    COMMENT "Writing the manual page and the changelog"
    VERBATIM)
  add_custom_target(lorvo_docs ALL DEPENDS "${lorvo_doc_out}/lorvo-client.1.gz" "${lorvo_doc_out}/changelog.gz")
  install(FILES "${lorvo_doc_out}/lorvo-client.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${lorvo_data}/copyright" "${lorvo_doc_out}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/lorvo-client")
endif()

# cpack -G DEB in a Release build gives lorvo-client_<version>_<arch>.deb.
# Debian's triggers refresh the desktop, file type and icon caches on install.
set(CPACK_PACKAGE_NAME lorvo-client)
set(CPACK_PACKAGE_VENDOR Lorvo)
set(CPACK_PACKAGE_CONTACT "Lorvo Client maintainers <maintainers@lorvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 characters, as the package tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Lorvo Client browses the read-only catalogue of a software and melody
compilation service: its categories, a filtered and sortable list of titles,
and the year, comments and picture of each title. It composes up to three CDs
from those titles against each CD's capacity, as a list or a directory tree,
and saves each CD as the file the service's production program reads.
.
The package holds a small demo catalogue to try the program on.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
include(CPack)
