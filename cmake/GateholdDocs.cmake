# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# The API reference of the installed headers: `cmake --build build --target
# docs` writes build/docs/html, and build/docs/gatehold-VERSION.qch when
# qhelpgenerator is found. Without doxygen there is no target.
find_package(Doxygen 1.9 QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no docs target")
  return()
endif()

# Qt's help generator, for a .qch that Qt Assistant and Qt Creator read.
find_package(Qt6ToolsTools QUIET)
if(TARGET Qt6::qhelpgenerator)
  get_target_property(GATEHOLD_QHELPGENERATOR Qt6::qhelpgenerator LOCATION)
else()
  find_program(GATEHOLD_QHELPGENERATOR qhelpgenerator
    HINTS /usr/lib/qt6/libexec /usr/lib/qt6/bin)
endif()
if(GATEHOLD_QHELPGENERATOR)
  set(GATEHOLD_DOCS_QHP YES)
else()
  set(GATEHOLD_DOCS_QHP NO)
  set(GATEHOLD_QHELPGENERATOR "")
endif()

# Qt's classes link to Qt's own reference when Qt's tag files are there
# (Qt's installer puts them under its doc folder; Debian 12 packages none of
# Qt 6's, and Qt 5's would link to the wrong version).
if(DEFINED QT6_INSTALL_PREFIX AND DEFINED QT6_INSTALL_DOCS)
  set(docs_qt_default ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_DOCS})
else()
  set(docs_qt_default /usr/share/qt6/doc)
endif()
set(GATEHOLD_QT_DOCS_DIR ${docs_qt_default} CACHE PATH
    "Where Qt's documentation and its tag files (qtcore/qtcore.tags, ...) are")
set(GATEHOLD_QT_DOCS_URL "https://doc.qt.io/qt-6" CACHE STRING
    "Where the links to Qt's classes go")
set(GATEHOLD_QT_TAGFILES "")
foreach(module qtcore qtgui qtwidgets qtqml)
  set(tags ${GATEHOLD_QT_DOCS_DIR}/${module}/${module}.tags)
  if(EXISTS ${tags})
    string(APPEND GATEHOLD_QT_TAGFILES " \"${tags}=${GATEHOLD_QT_DOCS_URL}\"")
  endif()
endforeach()
if(NOT GATEHOLD_QT_TAGFILES)
  message(STATUS "No Qt tag files in ${GATEHOLD_QT_DOCS_DIR}: the reference does not link Qt's classes")
endif()

set(docs_doxyfile ${PROJECT_BINARY_DIR}/docs/Doxyfile.base)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${docs_doxyfile} @ONLY)

get_target_property(docs_core_headers GateholdCore GATEHOLD_PUBLIC_HEADERS)
get_target_property(docs_widgets_headers GateholdWidgets GATEHOLD_PUBLIC_HEADERS)
set(docs_headers ${docs_core_headers} ${docs_widgets_headers})
# The QML module's session, where it is built.
if(TARGET GateholdQml)
  list(APPEND docs_headers ${PROJECT_SOURCE_DIR}/src/qml/GateholdSession.h)
endif()
list(JOIN docs_headers "|" docs_header_arg)
set(docs_command ${CMAKE_COMMAND}
  -DDOXYGEN=$<TARGET_FILE:Doxygen::doxygen>
  -DDOXYFILE=${docs_doxyfile}
  -DMAINPAGE=${PROJECT_SOURCE_DIR}/docs/mainpage.md
  "-DHEADERS=${docs_header_arg}")

add_custom_target(docs
  COMMAND ${docs_command} -DOUT_DIR=${PROJECT_BINARY_DIR}/docs
    -P ${PROJECT_SOURCE_DIR}/cmake/BuildDocs.cmake
  SOURCES ${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_SOURCE_DIR}/docs/mainpage.md
  COMMENT "Building the API reference in ${PROJECT_BINARY_DIR}/docs"
  VERBATIM)

if(GATEHOLD_BUILD_TESTS)
  # The reference built apart from build/docs, so that CI fails on an
  # undocumented public name; and a probe that the build does fail on one.
  add_test(NAME api_docs
    COMMAND ${docs_command}
      -DOUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/tests/api_docs
      -DQCH=${GATEHOLD_DOCS_QHP}
      -DVERSION=${PROJECT_VERSION}
      -P ${PROJECT_SOURCE_DIR}/tests/docs/CheckDocs.cmake)
  set_tests_properties(api_docs PROPERTIES TIMEOUT 300)
endif()
