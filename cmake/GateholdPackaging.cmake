# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# Debian packages, one per install component, made by `cpack` in the build:
#   libgatehold0.2        Runtime: the shared libraries (named for the soname)
#   libgatehold-dev       Development: headers, CMake package, pkg-config files
#   gatehold              Tool: the command-line tool
#   gatehold-designer-plugin  DesignerPlugin: the Qt Designer plugin
# They install under /usr, and what the libraries need from the system is
# left to dpkg-shlibdeps. A build for a distribution configures with
# CMAKE_INSTALL_PREFIX=/usr too, so that the libraries go to its multiarch
# directory (else to /usr/lib).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gatehold)
set(CPACK_PACKAGE_VENDOR "The Gatehold authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL Runtime Development)
if(GATEHOLD_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL Tool)
endif()
if(GATEHOLD_BUILD_DESIGNER_PLUGIN)
  list(APPEND CPACK_COMPONENTS_ALL DesignerPlugin)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Gatehold authors")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, which the tool and the plugin link, are found in the
# build rather than among the installed packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
# Each of the others needs the libraries of this very release.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(runtime_package libgatehold${GATEHOLD_SOVERSION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${runtime_package})
# libpq is loaded when a server is first used: tables on files need none.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS libpq5)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Gatehold's shared libraries: the core (users tables, logins, no GUI) and the widgets.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libgatehold-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
# The headers include Qt's.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev (>= 6.2)")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Gatehold's headers, CMake package (find_package(Gatehold)) and pkg-config files.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME gatehold)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_TOOL_DEPENDS Runtime)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "gatehold, the command-line tool that sets up and inspects users tables.")

set(CPACK_DEBIAN_DESIGNERPLUGIN_PACKAGE_NAME gatehold-designer-plugin)
set(CPACK_DEBIAN_DESIGNERPLUGIN_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_DESIGNERPLUGIN_DEPENDS Runtime)
set(CPACK_COMPONENT_DESIGNERPLUGIN_DESCRIPTION
  "The Qt Designer plugin that puts Gatehold's component in the widget box.")

include(CPack)
