# Installation by the file-system hierarchy and the Debian package.
#   <prefix>/bin/veldra-qx, <prefix>/bin/vqx
#   <prefix>/share/veldra-qx/       program folder: LANGUAGE/, sounds, certificate logo,
#                                   demo/ (demo home folder), home/ (template of a new home folder)
#   <prefix>/share/doc/veldra-qx/   manuals, copyright, changelog
#   <prefix>/share/man/man1/        veldra-qx.1.gz, vqx.1.gz
#   desktop entry, AppStream metainfo, MIME type, hicolor icons, bash completion
# The programs find their program folder under ../share/veldra-qx
# (platform/program_folder.h), so a package and a DESTDIR tree both work.

include(GNUInstallDirs)

set(VQX_RELEASE_DATE 2026-12-13)
set(VQX_APP_ID example.veldra_gauges.VeldraQX)
set(VQX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/veldra-qx)
set(VQX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/veldra-qx)
set(VQX_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(VQX_PACKAGING_BINARY ${PROJECT_BINARY_DIR}/packaging)
set(VQX_ICON_SIZES 16,22,24,32,48,64,128,256)

# Made at build time: the compressed manual pages and changelog (gzip -n, so
# that the same sources give the same bytes), the metainfo with this
# version, the icons drawn from our artwork.
configure_file(${VQX_PACKAGING_SOURCE}/${VQX_APP_ID}.metainfo.xml.in
  ${VQX_PACKAGING_BINARY}/${VQX_APP_ID}.metainfo.xml @ONLY)
set(packaging_outputs)
foreach(page veldra-qx vqx)
  configure_file(${VQX_PACKAGING_SOURCE}/man/${page}.1 ${VQX_PACKAGING_BINARY}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${VQX_PACKAGING_BINARY}/man/${page}.1.gz
    COMMAND sh -c "gzip -9n -c '${VQX_PACKAGING_BINARY}/man/${page}.1' > '${VQX_PACKAGING_BINARY}/man/${page}.1.gz'"
    DEPENDS ${VQX_PACKAGING_BINARY}/man/${page}.1
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND packaging_outputs ${VQX_PACKAGING_BINARY}/man/${page}.1.gz)
endforeach()
add_custom_command(OUTPUT ${VQX_PACKAGING_BINARY}/changelog.gz
  COMMAND sh -c "gzip -9n -c '${VQX_PACKAGING_SOURCE}/changelog' > '${VQX_PACKAGING_BINARY}/changelog.gz'"
  DEPENDS ${VQX_PACKAGING_SOURCE}/changelog
  VERBATIM)
list(APPEND packaging_outputs ${VQX_PACKAGING_BINARY}/changelog.gz)
set(icon_stamp ${VQX_PACKAGING_BINARY}/icons/.drawn)
add_custom_command(OUTPUT ${icon_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VQX_PACKAGING_BINARY}/icons/hicolor
  COMMAND vqx_make_icons --input ${PROJECT_SOURCE_DIR}/app/artwork/icon.svg
    --output-dir ${VQX_PACKAGING_BINARY}/icons/hicolor --category apps --name veldra-qx --sizes ${VQX_ICON_SIZES}
  COMMAND vqx_make_icons --input ${PROJECT_SOURCE_DIR}/app/artwork/tool_image.svg
    --output-dir ${VQX_PACKAGING_BINARY}/icons/hicolor --category mimetypes
    --name application-x-veldra-tool-image --sizes ${VQX_ICON_SIZES}
  COMMAND ${CMAKE_COMMAND} -E touch ${icon_stamp}
  DEPENDS vqx_make_icons ${PROJECT_SOURCE_DIR}/app/artwork/icon.svg ${PROJECT_SOURCE_DIR}/app/artwork/tool_image.svg
  COMMENT "Drawing the icons"
  VERBATIM)
list(APPEND packaging_outputs ${icon_stamp})
add_custom_target(vqx_packaging_files ALL DEPENDS ${packaging_outputs})

install(TARGETS veldra-qx vqx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/LANGUAGE DESTINATION ${VQX_SHARE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/sounds/OK.wav ${PROJECT_SOURCE_DIR}/data/sounds/FAIL.wav
  ${PROJECT_SOURCE_DIR}/data/sounds/tada.wav ${PROJECT_SOURCE_DIR}/data/report/VELDRA_Logo.bmp
  DESTINATION ${VQX_SHARE_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/demo/ DESTINATION ${VQX_SHARE_DIR}/demo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/home/ DESTINATION ${VQX_SHARE_DIR}/home)
install(FILES "${PROJECT_BINARY_DIR}/manual/VQX Manual English.PDF" "${PROJECT_BINARY_DIR}/manual/VQX Manual German.PDF"
  ${VQX_PACKAGING_SOURCE}/copyright ${VQX_PACKAGING_BINARY}/changelog.gz
  DESTINATION ${VQX_DOC_DIR})
install(FILES ${VQX_PACKAGING_BINARY}/man/veldra-qx.1.gz ${VQX_PACKAGING_BINARY}/man/vqx.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VQX_PACKAGING_SOURCE}/${VQX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VQX_PACKAGING_BINARY}/${VQX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VQX_PACKAGING_SOURCE}/veldra-qx.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY ${VQX_PACKAGING_BINARY}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  PATTERN .drawn EXCLUDE)
install(FILES ${VQX_PACKAGING_SOURCE}/vqx.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME vqx)

# The Debian package: make package (cpack -G DEB in the build folder).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldra-qx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VELDRA Gauges")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measure the channels of creasing matrices (VELDRA QuadraGauge)")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "VELDRA QX is the desktop software of the VELDRA QuadraGauge, a hand-held
optical gauge for the channels (grooves) of creasing matrices used in
die-cutting. It takes an exposure series from the gauge's USB camera,
combines it and measures the channel's depth, width, flank and opening angles
and bottom radius; results are stored as tool images and PDF reports, judged
against a job catalogue and recorded in a history. Calibration stations
calibrate and verify gauges and issue certificates.
.
This package holds the desktop program veldra-qx and the command-line tool
vqx, which measures, reports, calibrates and verifies without a window and
brings a simulated gauge for training and tests.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VELDRA Gauges <support@veldra-gauges.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.veldra-gauges.example")
# The libraries the programs link are found by dpkg-shlibdeps. What they load
# at run time without linking it cannot see: the fonts of the reports (Arial
# metrics; Japanese reports with the Gothic font when it is there).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
