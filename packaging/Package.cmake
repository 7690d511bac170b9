# The Debian package, made by scripts/package.sh with cpack -G DEB. Its Depends come from
# dpkg-shlibdeps (the libraries the programs link), plus what no library names.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fixora)
set(CPACK_PACKAGE_VERSION ${FIXORA_VERSION})
set(CPACK_PACKAGE_VENDOR "Fixora")
set(CPACK_PACKAGE_CONTACT "Fixora maintainers <maintainers@users.noreply.c-seed-665233d5.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diagnostic tool for GPS receivers on a serial port")
# cpack puts the summary first and indents these lines itself; an empty line ends a paragraph.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Fixora opens the serial port a GPS receiver talks on and shows its raw NMEA
0183 output line by line, the decoded position, time, speed, course, fix mode,
dilution of precision and firmware version, and a sky plot of the satellites
in view with their signal bars. It logs what it receives, commands the
receiver's restarts and development data, and measures the time to first fix,
once or repeatedly with a log of every start.

The package also holds fixora-receiver, a simulated receiver on a
pseudo-terminal; fixora-decode, which decodes a recorded capture as JSON; and
fixora-ttff, which runs unattended start-test campaigns (restart, time to
first fix, statistics, CSV, JSON and SVG reports).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # fixora_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's metrics are those of Tahoma, which Wine's fonts provide.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
