# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# The installed headers keep the private ones private: none names a *_p.h, none
# includes (by "..." or <gatehold/...>) a header that is not installed beside
# it, and none marks a class *_PRIVATE_EXPORT. A class so marked in a private
# header is one that its library lists as PRIVATE_API (whose symbols the API
# check lists apart), and each listed class is so marked.
#
# -DHEADERS: the installed headers' sources, joined by "|"; -DGENERATED: the
# headers installed from the build (export, version), joined by "|";
# -DSOURCE_DIR, the sources' folder, and -DPRIVATE_API, the classes listed,
# joined by "|" (both optional).
cmake_policy(VERSION 3.22)
string(REPLACE "|" ";" headers "${HEADERS}")
string(REPLACE "|" ";" generated "${GENERATED}")
set(installed "")
foreach(header IN LISTS headers generated)
  get_filename_component(name ${header} NAME)
  list(APPEND installed ${name})
endforeach()

set(problems "")
foreach(header IN LISTS headers)
  get_filename_component(name ${header} NAME)
  file(STRINGS ${header} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "_p\\.h")
      string(APPEND problems "${name} names a private header: ${line}\n")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(\"([^\"]+)\"|<gatehold/([^>]+)>)")
      set(included "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      if(NOT included IN_LIST installed)
        string(APPEND problems "${name} includes ${included}, which is not installed\n")
      endif()
    endif()
    if(line MATCHES "_PRIVATE_EXPORT")
      string(APPEND problems "${name} exports a private class: ${line}\n")
    endif()
  endforeach()
endforeach()

if(SOURCE_DIR)
  string(REPLACE "|" ";" listed "${PRIVATE_API}")
  file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h)
  set(marked "")
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "(class|struct)[ \t]+[A-Z_]+_PRIVATE_EXPORT[ \t]+")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "_PRIVATE_EXPORT[ \t]+([A-Za-z_0-9]+)" _ "${line}")
      list(APPEND marked ${CMAKE_MATCH_1})
      if(NOT CMAKE_MATCH_1 IN_LIST listed)
        string(APPEND problems "${CMAKE_MATCH_1} is marked *_PRIVATE_EXPORT but not listed as PRIVATE_API\n")
      endif()
    endforeach()
  endforeach()
  foreach(class IN LISTS listed)
    if(NOT class IN_LIST marked)
      string(APPEND problems "${class} is listed as PRIVATE_API but not marked *_PRIVATE_EXPORT\n")
    endif()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "Private headers reach the API:\n${problems}")
endif()
list(LENGTH headers count)
message(STATUS "${count} installed headers, none reaching a private one")
