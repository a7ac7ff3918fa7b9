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

set(docs_doxyfile ${PROJECT_BINARY_DIR}/docs/Doxyfile.base)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${docs_doxyfile} @ONLY)

get_target_property(docs_core_headers GateholdCore GATEHOLD_PUBLIC_HEADERS)
get_target_property(docs_widgets_headers GateholdWidgets GATEHOLD_PUBLIC_HEADERS)
set(docs_headers ${docs_core_headers} ${docs_widgets_headers})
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
