# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# Gives the target gatehold_qtdesigner_sdk: Qt Designer's plugin interfaces
# (QtDesigner, QtUiPlugin). Qt's own package for them also requires the
# OpenGL widgets, which a plugin like ours does not use and which Debian
# packages apart; the headers and the library come with qt6-tools-dev.
if(TARGET gatehold_qtdesigner_sdk)
  return()
endif()
find_package(Qt6 QUIET COMPONENTS Designer)
add_library(gatehold_qtdesigner_sdk INTERFACE)
if(TARGET Qt6::Designer)
  target_link_libraries(gatehold_qtdesigner_sdk INTERFACE Qt6::Designer)
  return()
endif()
find_library(GATEHOLD_QT6_DESIGNER_LIBRARY Qt6Designer REQUIRED)
get_target_property(qt_include_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
find_path(GATEHOLD_QT6_INCLUDE_ROOT QtDesigner/QDesignerTaskMenuExtension
  HINTS ${qt_include_dirs} REQUIRED)
# The QtDesigner folder before QtUiPlugin: both hold a header of the
# interface's name, and the first is only a deprecated forward.
target_include_directories(gatehold_qtdesigner_sdk SYSTEM INTERFACE
  ${GATEHOLD_QT6_INCLUDE_ROOT} ${GATEHOLD_QT6_INCLUDE_ROOT}/QtDesigner)
target_link_libraries(gatehold_qtdesigner_sdk INTERFACE
  ${GATEHOLD_QT6_DESIGNER_LIBRARY} Qt6::Widgets)
