# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# lupdate writes a catalog anew and drops its XML comments: the licence lines
# go back in after the document type, where the licence check reads them.
#
# -DCATALOGS=a.ts|b.ts
cmake_minimum_required(VERSION 3.22)
set(header "<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->\n"
           "<!-- SPDX-License-Identifier: MIT -->\n")
string(CONCAT header ${header})
string(REPLACE "|" ";" catalogs "${CATALOGS}")
foreach(catalog IN LISTS catalogs)
  file(READ ${catalog} text)
  if(text MATCHES "SPDX-License-Identifier")
    continue()
  endif()
  string(FIND "${text}" "<!DOCTYPE TS>\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${catalog}: no <!DOCTYPE TS> line to put the licence after")
  endif()
  math(EXPR at "${at} + 14")
  string(SUBSTRING "${text}" 0 ${at} head)
  string(SUBSTRING "${text}" ${at} -1 tail)
  file(WRITE ${catalog} "${head}${header}${tail}")
endforeach()
