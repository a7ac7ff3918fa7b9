# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.22)

# Builds the API reference as the docs target does, into OUT_DIR, and checks
# what it holds: the pages of the API, none of what is not the API, the Qt
# help file when one was asked for. Then a probe header with an undocumented
# class and member must fail the same configuration, and a private member
# must not: the check that fails the build is armed.
#
# BuildDocs.cmake's variables, and -DQCH (YES/NO) -DVERSION
file(REMOVE_RECURSE ${OUT_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BuildDocs.cmake)

set(problems "")
set(html ${OUT_DIR}/html)
# Pages the reference must have.
foreach(page
    index.html
    namespacegatehold.html
    classgatehold_1_1TGatehold.html
    classgatehold_1_1TGateholdWidget.html
    classgatehold_1_1TUsersTable.html
    classgatehold_1_1TDataSet.html
    structgatehold_1_1TUserEntry.html)
  if(NOT EXISTS ${html}/${page})
    list(APPEND problems "missing page ${page}")
  endif()
endforeach()
# A page for every installed header, which the main page's table links to.
foreach(header IN LISTS HEADERS)
  get_filename_component(name ${header} NAME)
  string(REPLACE "." "_8" page "${name}")
  if(NOT EXISTS ${html}/${page}.html)
    list(APPEND problems "no page for ${name}: it needs a \\file comment")
  endif()
endforeach()
# A page for every namespace the headers open but the inner ones: doxygen
# passes over the members of an undocumented namespace without a warning.
foreach(header IN LISTS HEADERS)
  file(STRINGS ${header} opened REGEX "^namespace [A-Za-z_:]+ {")
  foreach(line IN LISTS opened)
    string(REGEX REPLACE "^namespace ([A-Za-z_:]+) {.*" "\\1" namespace "${line}")
    if(namespace MATCHES "(^|::)(engine|data|security)$")
      continue()
    endif()
    if(NOT namespace MATCHES "^gatehold")
      set(namespace "gatehold::${namespace}")
    endif()
    string(REPLACE "::" "_1_1" page "namespace${namespace}")
    if(NOT EXISTS ${html}/${page}.html)
      list(APPEND problems "no page for namespace ${namespace}: it needs a doc comment")
    endif()
  endforeach()
endforeach()
# Texts that must be on a page: the include line an application writes, the
# main page's sections, a contract reshaped into \throws.
foreach(case
    "classgatehold_1_1TGatehold.html|#include &lt;gatehold/Gatehold.h&gt;"
    "classgatehold_1_1TGatehold.html|EGateholdError"
    "index.html|Using the component"
    "index.html|Access levels")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 page)
  list(GET case 1 text)
  if(EXISTS ${html}/${page})
    file(READ ${html}/${page} content)
    string(FIND "${content}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND problems "${page} does not say \"${text}\"")
    endif()
  endif()
endforeach()
# What is not the API has no page: the engine and the inner namespaces,
# private halves, the generated export headers.
file(GLOB pages RELATIVE ${html} ${html}/*.html)
foreach(page IN LISTS pages)
  if(page MATCHES "^namespacegatehold_1_1(engine|data|security)"
     OR page MATCHES "_1_1Private[._]"
     OR page MATCHES "_export_8h")
    list(APPEND problems "page of what is not the API: ${page}")
  endif()
endforeach()
if(QCH AND NOT EXISTS ${OUT_DIR}/gatehold-${VERSION}.qch)
  list(APPEND problems "no Qt help file gatehold-${VERSION}.qch")
endif()

# The probe: the reference's own configuration over one header.
set(probe ${OUT_DIR}/probe)
file(MAKE_DIRECTORY ${probe}/include/gatehold)
file(WRITE ${probe}/include/gatehold/Probe.h [[
#pragma once
/// Documented.
namespace gatehold {
class GATEHOLD_EXPORT TUndocumentedProbe {
public:
    void Used();
};
/// Documented, but for one member.
class GATEHOLD_EXPORT TDocumentedProbe {
public:
    /// Documented.
    void Documented();
    int UndocumentedMember();

private:
    void HiddenPrivate();
    struct Private;
};
} // namespace gatehold
]])
file(WRITE ${probe}/Doxyfile "@INCLUDE = \"${DOXYFILE}\"
INPUT = \"${probe}/include/gatehold\"
STRIP_FROM_PATH = \"${probe}/include\"
OUTPUT_DIRECTORY = \"${probe}\"
GENERATE_QHP = NO
")
execute_process(COMMAND ${DOXYGEN} ${probe}/Doxyfile WORKING_DIRECTORY ${probe}
  RESULT_VARIABLE probe_failed OUTPUT_VARIABLE probe_output ERROR_VARIABLE probe_output)
if(NOT probe_failed)
  list(APPEND problems "doxygen passed a header with undocumented public names")
endif()
foreach(case "TUndocumentedProbe|1" "UndocumentedMember|1" "HiddenPrivate|0" "Private|0")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 expected)
  string(FIND "${probe_output}" "${name}" at)
  if(expected AND at EQUAL -1)
    list(APPEND problems "no warning names the undocumented ${name}")
  elseif(NOT expected AND NOT at EQUAL -1)
    list(APPEND problems "a warning names the private ${name}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " named)
  message(FATAL_ERROR "The API reference:\n  ${named}\nprobe's doxygen output:\n${probe_output}")
endif()
