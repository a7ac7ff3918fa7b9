# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# The API as the package ships it: the headers installed under
# include/gatehold/, each of which compiles on its own, and the symbols that
# each library exports. Both are compared with the lists in api/, so the API
# changes only on purpose: with GATEHOLD_UPDATE_API=1 in the environment the
# lists are written anew instead, to be reviewed and committed.
#
# -DBUILD_DIR, -DWORK_DIR, -DAPI_DIR, -DGENERATOR, -DCXX_COMPILER, -DCXX_FLAGS,
# -DBUILD_TYPE, -DNM, and -DLIBRARIES as name=file pairs joined by "|".
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(update "$ENV{GATEHOLD_UPDATE_API}")
set(differences "")

# Compares `text` with the list api/<name>.txt, whose lines starting with "#"
# are comments that stay.
function(compare name text)
  set(list ${API_DIR}/${name}.txt)
  set(comments "")
  if(EXISTS ${list})
    file(STRINGS ${list} lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^#")
        string(APPEND comments "${line}\n")
      endif()
    endforeach()
    file(READ ${list} expected)
    string(REGEX REPLACE "(^|\n)#[^\n]*" "" expected "${expected}")
    string(STRIP "${expected}" expected)
  else()
    set(expected "")
  endif()
  string(STRIP "${text}" actual)
  if(actual STREQUAL expected)
    return()
  endif()
  if(update)
    file(WRITE ${list} "${comments}${actual}\n")
    message(STATUS "api/${name}.txt written anew")
    return()
  endif()
  file(WRITE ${WORK_DIR}/${name}.expected "${expected}\n")
  file(WRITE ${WORK_DIR}/${name}.actual "${actual}\n")
  execute_process(COMMAND diff -u ${WORK_DIR}/${name}.expected ${WORK_DIR}/${name}.actual
    OUTPUT_VARIABLE diff)
  set(differences "${differences}api/${name}.txt differs from the build:\n${diff}\n" PARENT_SCOPE)
endfunction()

# The installed headers, by name.
file(GLOB headers RELATIVE ${prefix}/include/gatehold ${prefix}/include/gatehold/*.h)
list(SORT headers)
list(JOIN headers "\n" text)
compare(headers "${text}")

# The symbols of the gatehold namespace that each library exports: its API in
# api/<name>.txt, and apart from it, in api/<name>-private.txt, what it exports
# for the other library alone under a *_PRIVATE_API symbol version, which is
# no API. The nested Private of a class is never exported.
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(internals "")
foreach(entry IN LISTS libraries)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
  set(name ${CMAKE_MATCH_1})
  execute_process(COMMAND ${NM} -D --defined-only --demangle ${CMAKE_MATCH_2}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE ";" "\\;" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(names "")
  set(private_names "")
  foreach(line IN LISTS symbols)
    # "address type name": the name alone, which neither the address nor
    # the kind (weak or not) of a build changes.
    if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.*)$")
      set(symbol "${CMAKE_MATCH_1}")
      set(private FALSE)
      if(symbol MATCHES "@@?[A-Z_]+_PRIVATE_API$")
        string(REGEX REPLACE "@@?[A-Z_]+_PRIVATE_API$" "" symbol "${symbol}")
        set(private TRUE)
      endif()
      string(REGEX REPLACE "^(typeinfo name for|typeinfo for|vtable for|VTT for|non-virtual thunk to|virtual thunk to|guard variable for) " "" owner "${symbol}")
      if(owner MATCHES "^gatehold::")
        if(owner MATCHES "::Private(::|$)")
          string(APPEND internals "  ${name}: ${symbol}\n")
        endif()
        if(private)
          list(APPEND private_names "${symbol}")
        else()
          list(APPEND names "${symbol}")
        endif()
      endif()
    endif()
  endforeach()
  foreach(list names private_names)
    list(SORT ${list})
    list(REMOVE_DUPLICATES ${list})
  endforeach()
  list(JOIN names "\n" text)
  compare(${name} "${text}")
  list(JOIN private_names "\n" text)
  compare(${name}-private "${text}")
endforeach()

if(internals)
  message(FATAL_ERROR "A class's nested Private is exported (mark its definition "
    "*_NO_EXPORT):\n${internals}")
endif()

if(differences)
  message(FATAL_ERROR "${differences}If the change is meant, run this test with "
    "GATEHOLD_UPDATE_API=1 and commit the lists in tests/package/api/.")
endif()

# Each installed header compiles on its own, in a project that knows only the
# installed package.
set(project ${WORK_DIR}/headers)
set(sources "")
foreach(header IN LISTS headers)
  string(REPLACE ".h" ".cpp" source ${header})
  file(WRITE ${project}/${source} "#include <gatehold/${header}>\n")
  list(APPEND sources ${source})
endforeach()
list(JOIN sources " " sources)
file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.22)
project(GateholdHeaders CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_AUTOMOC OFF)
find_package(Gatehold REQUIRED COMPONENTS Core Widgets)
add_library(headers OBJECT ${sources})
target_link_libraries(headers PRIVATE Gatehold::Gatehold)
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/build -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${project}/build COMMAND_ERROR_IS_FATAL ANY)
