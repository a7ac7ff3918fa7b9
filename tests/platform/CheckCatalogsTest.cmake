# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# The build's catalog check on the shipped catalogs, which must pass, and on
# copies each spoilt in one way, which must fail naming the copy and the entry.
#
# -DCHECK=CheckCatalogs.cmake -DLUPDATE=path -DSOURCES=list-file
# -DCATALOGS=a.ts|b.ts -DWORK_DIR=dir
cmake_minimum_required(VERSION 3.22)
string(REPLACE "|" ";" catalogs "${CATALOGS}")

# Runs the check; sets <out>_failed and <out>_output.
function(run_check catalogs_arg work out)
  execute_process(COMMAND ${CMAKE_COMMAND}
      -DLUPDATE=${LUPDATE} -DSOURCES=${SOURCES} -DCATALOGS=${catalogs_arg} -DWORK_DIR=${work}
      -P ${CHECK}
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out}_failed ${failed} PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

set(errors "")

run_check("${CATALOGS}" ${WORK_DIR}/shipped shipped)
if(shipped_failed)
  string(APPEND errors "\nthe shipped catalogs fail the check:\n${shipped_output}")
endif()

# case: catalog | entry | what is done to its message
set(cases
  "gatehold_pt_BR.ts|32003|remove"
  "gatehold_de.ts|32151|unfinish"
  "gatehold_es.ts|32013|empty"
  "gatehold_es.ts|32002|drop-argument"
  "gatehold_pt_BR.ts|32046|drop-accelerator"
  "gatehold_de.ts|32004|change-english")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 id)
  list(GET fields 2 how)
  set(catalog "")
  foreach(c IN LISTS catalogs)
    if(c MATCHES "/${name}$")
      set(catalog ${c})
    endif()
  endforeach()
  if(NOT catalog)
    string(APPEND errors "\n${name} is not among the shipped catalogs")
    continue()
  endif()

  file(READ ${catalog} text)
  string(FIND "${text}" "<comment>${id}</comment>" at)
  if(at EQUAL -1)
    string(APPEND errors "\n${name} has no entry ${id} to spoil")
    continue()
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  string(SUBSTRING "${text}" ${at} -1 after)
  string(FIND "${before}" "<message>" begin REVERSE)
  string(FIND "${after}" "</message>" end)
  math(EXPR end "${at} + ${end} + 11") # with its line's end
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" 0 ${begin} head)
  string(SUBSTRING "${text}" ${begin} ${length} message)
  string(SUBSTRING "${text}" ${end} -1 tail)
  set(spoilt "${message}")
  if(how STREQUAL "remove")
    set(spoilt "")
  elseif(how STREQUAL "unfinish")
    string(REPLACE "<translation>" "<translation type=\"unfinished\">" spoilt "${message}")
  elseif(how STREQUAL "empty")
    string(REGEX REPLACE "<translation>[^<]*</translation>" "<translation></translation>"
      spoilt "${message}")
  elseif(how STREQUAL "drop-argument")
    string(REGEX REPLACE "(<translation>[^<]*)%s" "\\1" spoilt "${message}")
  elseif(how STREQUAL "drop-accelerator")
    string(REGEX REPLACE "(<translation>[^<]*)&amp;" "\\1" spoilt "${message}")
  elseif(how STREQUAL "change-english")
    string(REGEX REPLACE "<source>([^<]*)</source>" "<source>\\1s</source>" spoilt "${message}")
  endif()
  if(spoilt STREQUAL message AND NOT how STREQUAL "remove")
    string(APPEND errors "\n${how} left entry ${id} of ${name} as it was")
    continue()
  endif()
  set(work ${WORK_DIR}/${how})
  file(REMOVE_RECURSE ${work})
  file(WRITE ${work}/${name} "${head}${spoilt}${tail}")

  # The spoilt copy among the other catalogs, as the build would check it.
  set(checked "")
  foreach(c IN LISTS catalogs)
    if(c STREQUAL catalog)
      list(APPEND checked ${work}/${name})
    else()
      list(APPEND checked ${c})
    endif()
  endforeach()
  list(JOIN checked "|" checked_arg)
  run_check("${checked_arg}" ${work}/check result)
  if(NOT result_failed)
    string(APPEND errors "\n${how} ${id} in ${name}: the check passed")
  elseif(NOT result_output MATCHES "${name}: [^\n]*${id}")
    string(APPEND errors "\n${how} ${id} in ${name}: the failure does not name both:\n"
                         "${result_output}")
  else()
    # Only the spoilt entry is named: the others are translated.
    string(FIND "${result_output}" "do not match" from)
    string(FIND "${result_output}" "Build the target" to)
    math(EXPR length "${to} - ${from}")
    string(SUBSTRING "${result_output}" ${from} ${length} listed)
    string(REGEX MATCHALL "[0-9][0-9][0-9][0-9][0-9]" ids "${listed}")
    if(NOT ids STREQUAL id)
      string(APPEND errors "\n${how} ${id} in ${name}: other entries named too:\n"
                           "${result_output}")
    endif()
  endif()
endforeach()

if(errors)
  message(FATAL_ERROR "${errors}")
endif()
list(LENGTH cases count)
message(STATUS "the shipped catalogs pass; ${count} spoilt copies fail naming their entry")
