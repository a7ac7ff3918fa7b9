# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# Debian packages, one per install component, made by `cpack` in the build:
#   libgatehold-core0.2       CoreRuntime: libgatehold-core.so.0.2
#   libgatehold-widgets0.2    WidgetsRuntime: libgatehold-widgets.so.0.2
#   libgatehold-dev           Development: headers, CMake package, pkg-config files
#   gatehold                  Tool: the command-line tool and its manual page
#   gatehold-designer-plugin  DesignerPlugin: the Qt Designer plugin
# Each library is a package named for its soname, as Debian's policy asks, so
# two releases' libraries can be installed side by side. They install under
# /usr, and what the libraries need from the system is left to
# dpkg-shlibdeps. A build for a distribution configures with
# CMAKE_INSTALL_PREFIX=/usr too, so that the libraries go to its multiarch
# directory (else to /usr/lib); there the library packages are also
# "Multi-Arch: same".
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gatehold)
set(CPACK_PACKAGE_VENDOR "The Gatehold authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL CoreRuntime WidgetsRuntime Development)
if(GATEHOLD_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL Tool)
endif()
if(GATEHOLD_BUILD_DESIGNER_PLUGIN)
  list(APPEND CPACK_COMPONENTS_ALL DesignerPlugin)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Who answers for the packages: a packager building them sets his own.
set(GATEHOLD_PACKAGE_MAINTAINER "The Gatehold authors <maintainers@gatehold.invalid>"
  CACHE STRING "The Maintainer field of the Debian packages: a name and an e-mail address")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GATEHOLD_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, which the tool and the plugin link, are found in the
# build rather than among the installed packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
# A shlibs file in each library's package, so that a program built against
# the library depends on this release or a later one of the same soname.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Each of the others needs the libraries of this very release.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

string(REGEX MATCH "^lib/([a-z0-9_]+-[a-z0-9_]+-[a-z0-9_]+)$" multiarch "${CMAKE_INSTALL_LIBDIR}")
set(library_packages "")
foreach(library Core Widgets)
  string(TOUPPER ${library} upper)
  string(TOLOWER ${library} lower)
  set(package libgatehold-${lower}${GATEHOLD_SOVERSION})
  list(APPEND library_packages ${package})
  set(CPACK_DEBIAN_${upper}RUNTIME_PACKAGE_NAME ${package})
  # ldconfig runs through dpkg's trigger, once for all packages installed
  # together.
  set(CPACK_DEBIAN_${upper}RUNTIME_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_DEBIAN_${upper}RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endforeach()
# libpq is loaded when a server is first used: tables on files need none.
set(CPACK_DEBIAN_CORERUNTIME_PACKAGE_SUGGESTS libpq5)
# The password policy's dictionary is built by cracklib-runtime when it is
# installed; libpwquality's own package only recommends it.
set(CPACK_DEBIAN_CORERUNTIME_PACKAGE_DEPENDS cracklib-runtime)
set(CPACK_COMPONENT_CORERUNTIME_DESCRIPTION
  "Gatehold's core library: users tables, logins and their rules,
with no GUI, for the tool, servers' jobs and the widgets library.")
set(CPACK_COMPONENT_WIDGETSRUNTIME_DEPENDS CoreRuntime)
set(CPACK_COMPONENT_WIDGETSRUNTIME_DESCRIPTION
  "Gatehold's widgets library: the component, its login, password and
users administration dialogs, on Qt Widgets.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libgatehold-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS CoreRuntime WidgetsRuntime)
# The headers include Qt's.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev (>= 6.2)")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Gatehold's headers, its CMake package (find_package(Gatehold))
and its pkg-config files.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME gatehold)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_TOOL_DEPENDS CoreRuntime)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "gatehold, the command-line tool that sets up, inspects and
administers users tables.")

set(CPACK_DEBIAN_DESIGNERPLUGIN_PACKAGE_NAME gatehold-designer-plugin)
set(CPACK_DEBIAN_DESIGNERPLUGIN_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_DESIGNERPLUGIN_DEPENDS WidgetsRuntime)
set(CPACK_COMPONENT_DESIGNERPLUGIN_DESCRIPTION
  "The Qt Designer plugin that puts Gatehold's component in the
widget box.")

# Every package carries the copyright file, made from the SPDX lines of what
# the packages are built from, and a Debian changelog.
set(spdx_files "")
foreach(dir src tools cmake)
  file(GLOB_RECURSE found ${PROJECT_SOURCE_DIR}/${dir}/*)
  list(APPEND spdx_files ${found})
endforeach()
set(holders "")
set(licences "")
foreach(file IN LISTS spdx_files)
  file(STRINGS ${file} lines REGEX "SPDX-(FileCopyrightText|License-Identifier): " LIMIT_COUNT 4)
  foreach(line IN LISTS lines)
    if(line MATCHES "SPDX-FileCopyrightText: ([0-9]+ [A-Za-z][A-Za-z .,'-]*[A-Za-z.])")
      list(APPEND holders "${CMAKE_MATCH_1}")
    elseif(line MATCHES "SPDX-License-Identifier: ([A-Za-z0-9.+-]+)")
      list(APPEND licences "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES holders)
list(REMOVE_DUPLICATES licences)
if(NOT licences STREQUAL "MIT")
  message(FATAL_ERROR "the packages' copyright file knows the MIT licence only; the sources name: ${licences}")
endif()
list(JOIN holders "\n " holders)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
file(CONFIGURE OUTPUT ${debian_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Gatehold

Files: *
Copyright: ${holders}
License: MIT

License: MIT
 ${licence}
" @ONLY)

# One entry for this release; the changes themselves are in CHANGELOG.md.
# Its date is SOURCE_DATE_EPOCH's when set, for a reproducible package.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT ${debian_dir}/changelog CONTENT
"gatehold (${PROJECT_VERSION}) unstable; urgency=medium

  * Gatehold ${PROJECT_VERSION}; its changes are listed in CHANGELOG.md in the
    source.

 -- ${GATEHOLD_PACKAGE_MAINTAINER}  ${changelog_date}
" @ONLY)
find_program(GATEHOLD_GZIP gzip)
if(GATEHOLD_GZIP)
  execute_process(COMMAND ${GATEHOLD_GZIP} -9nc ${debian_dir}/changelog
    OUTPUT_FILE ${debian_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
endif()

set(components ${CPACK_COMPONENTS_ALL})
set(packages ${library_packages} libgatehold-dev gatehold gatehold-designer-plugin)
set(package_components CoreRuntime WidgetsRuntime Development Tool DesignerPlugin)
foreach(package component IN ZIP_LISTS packages package_components)
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${debian_dir}/copyright DESTINATION ${doc} COMPONENT ${component})
  if(GATEHOLD_GZIP)
    install(FILES ${debian_dir}/changelog.gz DESTINATION ${doc} COMPONENT ${component})
  endif()
endforeach()

# cpack has no field for Multi-Arch: the library packages get it after they
# are made, where their libraries are in a multiarch directory.
if(multiarch)
  set(GATEHOLD_MULTIARCH_PACKAGES ${library_packages})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/MultiArch.cmake.in
    ${debian_dir}/MultiArch.cmake @ONLY)
  set(CPACK_POST_BUILD_SCRIPTS ${debian_dir}/MultiArch.cmake)
endif()

include(CPack)
