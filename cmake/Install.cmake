# What `cmake --install` puts under the prefix: the two commands, the desktop
# entry, the icon in the hicolor theme, manual pages and the package's
# copyright and changelog. The Debian package is set up in Packaging.cmake.
include(GNUInstallDirs)

set(VEXA_PACKAGE_NAME "vexaclient")
set(VEXA_PACKAGE_MAINTAINER "VexaClient Maintainers <maintainers@vexaclient.invalid>"
    CACHE STRING "Maintainer of the Debian package: \"Name <address>\"")

install(TARGETS VexaClient vexa-accounts RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES dist/vexaclient.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# hicolor size folder, then the art it gets.
set(_vexa_icons
  16 res/icon/128-16.png
  32 res/icon/128-32.png
  48 res/icon/128-48.png
  64 res/icon/128-64.png
  128 res/icon/128-128.png
  256 res/icon/128.png)
while(_vexa_icons)
  list(POP_FRONT _vexa_icons _size _file)
  install(FILES ${_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME vexaclient.png)
endwhile()

# Dates come from SOURCE_DATE_EPOCH, else the last commit, else now, and
# gzip -n stores no time: the package stays the same from build to build.
set(_vexa_own_epoch OFF)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                  OUTPUT_VARIABLE _vexa_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_vexa_epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${_vexa_epoch})
    set(_vexa_own_epoch ON)
  endif()
endif()
string(TIMESTAMP VEXA_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP VEXA_RELEASE_YEAR "%Y" UTC)
string(TIMESTAMP VEXA_MAN_DATE "%Y-%m-%d" UTC)
if(_vexa_own_epoch)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

# The launcher's manual page tells what this build was made with.
if(VEXA_EDITION STREQUAL "ORVLPLAY")
  set(VEXA_MAN_WEB_HOST "${VEXA_ORVLPLAY_WEB_HOST}")
  set(VEXA_MAN_FAN_PAGE "${VEXA_ORVLPLAY_FAN_PAGE}")
else()
  set(VEXA_MAN_WEB_HOST "${VEXA_MOLTPLAY_WEB_HOST}")
  set(VEXA_MAN_FAN_PAGE "${VEXA_MOLTPLAY_FAN_PAGE}")
endif()
if(VEXA_REMOTE_DEBUGGING_PORT EQUAL 0)
  set(VEXA_MAN_DEBUGGING "off.")
else()
  set(VEXA_MAN_DEBUGGING "an endpoint on 127.0.0.1:${VEXA_REMOTE_DEBUGGING_PORT}; any local user can drive the browser through it and read its pages and cookies.")
endif()
if(VEXA_DISABLE_WEB_SECURITY)
  set(VEXA_MAN_WEB_SECURITY "off (\\-\\-disable\\-web\\-security): any page can read other sites' data through the launcher's cookies.")
else()
  set(VEXA_MAN_WEB_SECURITY "on.")
endif()

set(_vexa_dist ${CMAKE_CURRENT_BINARY_DIR}/dist)
configure_file(dist/man/VexaClient.6.in ${_vexa_dist}/VexaClient.6 @ONLY)
configure_file(dist/man/vexa-accounts.1.in ${_vexa_dist}/vexa-accounts.1 @ONLY)
configure_file(dist/debian/changelog.in ${_vexa_dist}/changelog @ONLY)
configure_file(dist/debian/copyright.in ${_vexa_dist}/copyright @ONLY)

set(_vexa_gz)
foreach(_name VexaClient.6 vexa-accounts.1 changelog)
  add_custom_command(
    OUTPUT ${_vexa_dist}/gz/${_name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_vexa_dist}/${_name} ${_vexa_dist}/gz/${_name}
    COMMAND gzip -9nf ${_vexa_dist}/gz/${_name}
    DEPENDS ${_vexa_dist}/${_name}
    VERBATIM)
  list(APPEND _vexa_gz ${_vexa_dist}/gz/${_name}.gz)
endforeach()
add_custom_target(vexa-dist ALL DEPENDS ${_vexa_gz})

install(FILES ${_vexa_dist}/gz/VexaClient.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_vexa_dist}/gz/vexa-accounts.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_vexa_dist}/copyright ${_vexa_dist}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VEXA_PACKAGE_NAME})

# Only a system install, as the package makes, is checked by lintian.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  install(FILES dist/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ${VEXA_PACKAGE_NAME})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
