# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# Every file of the project says under what licence it is, as REUSE asks:
# an SPDX-License-Identifier and an SPDX-FileCopyrightText line in its first
# lines, or a path that REUSE.toml's annotations cover (pictures, fuzz
# inputs, documents). The files are git's when the source is a checkout,
# else every file below the source but build output.
#
# -DSOURCE_DIR
find_package(Git QUIET)
set(files "")
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} ls-files
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
  if(NOT failed)
    string(REPLACE "\n" ";" files "${listed}")
  endif()
endif()
if(NOT files)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  list(FILTER files EXCLUDE REGEX "^(build[^/]*|\\.git)/")
endif()

# REUSE.toml's path globs, as regular expressions.
file(READ ${SOURCE_DIR}/REUSE.toml toml)
string(REGEX MATCH "path = \\[[^]]*\\]" paths "${toml}")
string(REGEX MATCHALL "\"[^\"]+\"" globs "${paths}")
if(NOT globs)
  message(FATAL_ERROR "REUSE.toml lists no paths")
endif()
set(annotated "")
foreach(glob IN LISTS globs)
  string(REPLACE "\"" "" glob "${glob}")
  string(REPLACE "." "\\." regex "${glob}")
  string(REPLACE "**" "@ANY@" regex "${regex}")
  string(REPLACE "*" "[^/]*" regex "${regex}")
  string(REPLACE "@ANY@" ".*" regex "${regex}")
  list(APPEND annotated "^${regex}$")
endforeach()

set(missing "")
set(checked 0)
foreach(file IN LISTS files)
  if(file STREQUAL "" OR NOT EXISTS ${SOURCE_DIR}/${file} OR IS_DIRECTORY ${SOURCE_DIR}/${file})
    continue()
  endif()
  set(covered FALSE)
  foreach(regex IN LISTS annotated)
    if(file MATCHES "${regex}")
      set(covered TRUE)
      break()
    endif()
  endforeach()
  if(covered)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(READ ${SOURCE_DIR}/${file} head LIMIT 400)
  if(NOT head MATCHES "SPDX-License-Identifier: MIT"
     OR NOT head MATCHES "SPDX-FileCopyrightText: [0-9]+ The Gatehold authors")
    list(APPEND missing "${file}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " named)
  message(FATAL_ERROR "These files do not say their licence in their first lines"
                      " (SPDX-FileCopyrightText and SPDX-License-Identifier: MIT), and"
                      " REUSE.toml does not cover them:\n  ${named}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no file checked in ${SOURCE_DIR}")
endif()
if(NOT EXISTS ${SOURCE_DIR}/LICENSE)
  message(FATAL_ERROR "LICENSE is missing")
endif()
message(STATUS "${checked} files say their licence")
