# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# Builds tests/package/fetchcontent, an application that takes Gatehold in
# with FetchContent from a clone of this repository at its committed HEAD
# (what is not committed is not seen), and checks that Gatehold behaves as a
# subproject should: compiled with the application's flags and build type, no
# build type forced on it, none of its tool, examples, Designer plugin or
# tests built nor installed, and the application runs.
#
# -DSOURCE_DIR (a git checkout), -DAPP_DIR, -DWORK_DIR, -DGENERATOR,
# -DCXX_COMPILER, -DCXX_FLAGS, -DLAUNCHER (a compiler launcher such as ccache, or empty)
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)

find_package(Git REQUIRED)
execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# A define of the application's own marks its flags in Gatehold's commands.
set(mark GATEHOLD_PARENT_FLAGS_SEEN)
string(STRIP "${CXX_FLAGS} -D${mark}" flags)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${APP_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${flags}"
    "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DGATEHOLD_REPOSITORY=file://${SOURCE_DIR} -DGATEHOLD_TAG=${commit}
  OUTPUT_VARIABLE configured ERROR_VARIABLE configured COMMAND_ERROR_IS_FATAL ANY)
# The application's summary names no package Gatehold looked for and did
# without.
if(configured MATCHES "REQUIRED packages have not been found")
  message(FATAL_ERROR "the application's configure summary says a required package is missing:\n${configured}")
endif()

file(STRINGS ${build}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES "=$")
  message(FATAL_ERROR "Gatehold set the application's build type: ${build_type}")
endif()

# The targets of the build: Gatehold's libraries, and nothing else of it.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target help
  OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "(^|\n)[^:\n]+:" targets "${help}")
list(TRANSFORM targets REPLACE "^\n?([^:]+):$" "\\1")
foreach(target GateholdCore GateholdWidgets)
  if(NOT target IN_LIST targets)
    message(FATAL_ERROR "no target ${target} in the application's build")
  endif()
endforeach()
set(foreign "^(gatehold_tool|gatehold-demo|gatehold-designer-example|gatehold_designer|"
            "gatehold_designhost|gatehold_testsupport.*|test_.*|bench_.*|fuzz_.*)$")
string(CONCAT foreign ${foreign})
foreach(target IN LISTS targets)
  if(target MATCHES "${foreign}")
    message(FATAL_ERROR "the application's build has Gatehold's ${target}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel 2
  COMMAND_ERROR_IS_FATAL ANY)

# Every one of Gatehold's sources compiled with the application's flags.
file(READ ${build}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(gatehold_sources 0)
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(NOT file MATCHES "/gatehold-src/")
    continue()
  endif()
  math(EXPR gatehold_sources "${gatehold_sources} + 1")
  string(JSON command GET "${commands}" ${i} command)
  if(NOT command MATCHES "-D${mark}")
    message(FATAL_ERROR "${file} compiled without the application's flags: ${command}")
  endif()
endforeach()
if(gatehold_sources EQUAL 0)
  message(FATAL_ERROR "no source of Gatehold in the application's build")
endif()
message(STATUS "${gatehold_sources} of Gatehold's sources compiled with the application's flags")

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${build}/gatehold_fetched OUTPUT_VARIABLE said COMMAND_ERROR_IS_FATAL ANY)
if(NOT said MATCHES "^gatehold [0-9]+\\.[0-9]+\\.[0-9]+ Security\n$")
  message(FATAL_ERROR "the application said: ${said}")
endif()

# Installed, the application's tree has the Gatehold libraries it installed
# itself, and nothing that Gatehold's own install rules would add: no
# headers, CMake package, pkg-config file, program or plugin.
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${prefix}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed LIST_DIRECTORIES FALSE RELATIVE ${prefix} ${prefix}/*)
if(NOT installed MATCHES "libgatehold-core\\.so\\.")
  message(FATAL_ERROR "the install lacks Gatehold's core library: ${installed}")
endif()
foreach(file IN LISTS installed)
  if(file MATCHES "^bin/(gatehold|gatehold-demo)$|/plugins/|^include/|/cmake/Gatehold/|\\.pc$|/man/")
    message(FATAL_ERROR "the application's install holds Gatehold's ${file}")
  endif()
endforeach()
