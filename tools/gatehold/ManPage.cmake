# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# Writes gatehold(1) from the tool's own help: the overview, then each
# command's help as the tool prints it, so the page says what the tool says.
# Compressed as Debian wants manual pages (gzip -9n: no name, no time, so
# two builds of one source give one file).
#
# -DTOOL (the built tool), -DOUTPUT (the page, .gz added), -DVERSION, -DGZIP
cmake_minimum_required(VERSION 3.22)

# The help as roff text kept as it is: backslashes and hyphens escaped, and a
# line that starts with a dot or an apostrophe kept from being a request.
function(roff_verbatim text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

function(tool_help out)
  execute_process(COMMAND ${TOOL} ${ARGN} --help
    OUTPUT_VARIABLE help ERROR_QUIET RESULT_VARIABLE failed)
  string(STRIP "${help}" help)
  if(failed)
    set(help "")
  endif()
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

tool_help(overview)
if(NOT overview MATCHES "Commands:\n")
  message(FATAL_ERROR "${TOOL} --help printed no list of commands:\n${overview}")
endif()

# The commands, as the overview lists them: a group ("users"), whose help
# lists commands of its own, by its command ("users add"), any other by its
# first word ("cipher encrypt" is the command cipher).
string(REGEX MATCH "Commands:\n(.*)\n\n" _ "${overview}")
string(REPLACE "\n" ";" lines "${CMAKE_MATCH_1}")
set(commands "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^  ([a-z]+)( ([a-z]+))?")
    continue()
  endif()
  set(command ${CMAKE_MATCH_1})
  set(second "${CMAKE_MATCH_3}")
  tool_help(help ${command})
  if(help MATCHES "\nCommands:\n" AND second)
    set(command "${command} ${second}")
    string(REPLACE " " ";" words "${command}")
    tool_help(help ${words})
  endif()
  if(NOT help)
    message(FATAL_ERROR "${TOOL} ${command} --help failed")
  endif()
  if(NOT command IN_LIST commands)
    list(APPEND commands "${command}")
    string(MAKE_C_IDENTIFIER "${command}" key)
    set(help_${key} "${help}")
  endif()
endforeach()

set(page ".TH GATEHOLD 1 \"\" \"gatehold ${VERSION}\" \"User Commands\"
.SH NAME
gatehold \\- set up, inspect and administer Gatehold users tables
.SH SYNOPSIS
.B gatehold
.I COMMAND
[\\fIARGUMENTS\\fR]
.br
.B gatehold
.I COMMAND
.B \\-\\-help
.SH DESCRIPTION
")
roff_verbatim("${overview}" text)
string(APPEND page "${text}.SH COMMANDS\n")
foreach(command IN LISTS commands)
  string(MAKE_C_IDENTIFIER "${command}" key)
  string(APPEND page ".SS \"gatehold ${command}\"\n")
  roff_verbatim("${help_${key}}" text)
  string(APPEND page "${text}")
endforeach()

file(WRITE ${OUTPUT} "${page}")
file(REMOVE ${OUTPUT}.gz)
execute_process(COMMAND ${GZIP} -9nf ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
