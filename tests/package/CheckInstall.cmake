# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# The install split into its components, and the two ways a build outside
# CMake's or inside it finds the package: pkg-config, and find_package with
# the version a project asks for.
#
# -DBUILD_DIR, -DWORK_DIR, -DVERSION, -DGENERATOR, -DCXX_COMPILER, -DCXX_FLAGS,
# -DLIBDIR, -DPKG_CONFIG
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${WORK_DIR})

# Each component alone under a prefix of its own: what it holds, by pattern,
# and what it must not hold.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" soversion "${VERSION}")
set(CoreRuntime_has "${LIBDIR}/libgatehold-core\\.so\\.${soversion}\\.[0-9]+"
                    "share/doc/libgatehold-core${soversion}/copyright")
set(CoreRuntime_lacks "\\.so$" "^include/" "^bin/" "/cmake/" "\\.pc$" "libgatehold-widgets")
set(WidgetsRuntime_has "${LIBDIR}/libgatehold-widgets\\.so\\.${soversion}\\.[0-9]+"
                       "share/doc/libgatehold-widgets${soversion}/copyright")
set(WidgetsRuntime_lacks "\\.so$" "^include/" "^bin/" "/cmake/" "\\.pc$" "libgatehold-core")
set(Development_has "include/gatehold/Version\\.h" "include/gatehold/Gatehold\\.h"
                    "${LIBDIR}/libgatehold-core\\.so$" "${LIBDIR}/cmake/Gatehold/GateholdConfigVersion\\.cmake"
                    "${LIBDIR}/pkgconfig/gatehold\\.pc" "${LIBDIR}/pkgconfig/gatehold-core\\.pc")
set(Development_lacks "\\.so\\.[0-9]" "^bin/" "/plugins/")
set(Tool_has "^bin/gatehold$" "share/man/man1/gatehold\\.1\\.gz$")
set(Tool_lacks "^${LIBDIR}/" "^include/")
foreach(component CoreRuntime WidgetsRuntime Development Tool)
  set(prefix ${WORK_DIR}/${component})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    --component ${component} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE files LIST_DIRECTORIES FALSE RELATIVE ${prefix} ${prefix}/*)
  foreach(pattern IN LISTS ${component}_has)
    set(found FALSE)
    foreach(file IN LISTS files)
      if(file MATCHES "${pattern}")
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "${component} holds nothing like ${pattern}: ${files}")
    endif()
  endforeach()
  foreach(pattern IN LISTS ${component}_lacks)
    foreach(file IN LISTS files)
      if(file MATCHES "${pattern}")
        message(FATAL_ERROR "${component} holds ${file}, which it must not")
      endif()
    endforeach()
  endforeach()
endforeach()

# The whole install, as a packager's tree.
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# pkg-config: a program built and linked with its flags alone runs and tells
# the version. The prefix is found from where the .pc file lies.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
foreach(module gatehold gatehold-core)
  execute_process(COMMAND ${PKG_CONFIG} --modversion ${module}
    OUTPUT_VARIABLE modversion OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT modversion STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config says ${module} ${modversion}, not ${VERSION}")
  endif()
endforeach()
execute_process(COMMAND ${PKG_CONFIG} --libs gatehold
  OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
foreach(flag -lgatehold-widgets -lgatehold-core -lQt6Widgets -lQt6Core)
  if(NOT " ${libs} " MATCHES " ${flag} ")
    message(FATAL_ERROR "pkg-config --libs gatehold lacks ${flag}: ${libs}")
  endif()
endforeach()
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs gatehold-core
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
file(WRITE ${WORK_DIR}/pc/main.cpp [[
#include <gatehold/Version.h>

#include <cstdio>

int main()
{
    std::printf("%s %s\n", GATEHOLD_VERSION_STRING, gatehold::VersionString());
}
]])
# -fPIC: Qt is built to reduce relocations, so whatever includes its headers
# must be position independent.
# No -std of its own: the flags name the standard the headers need.
execute_process(COMMAND ${CXX_COMPILER} -fPIC ${cxx_flags} ${WORK_DIR}/pc/main.cpp
    -o ${WORK_DIR}/pc/version ${flags}
  COMMAND_ERROR_IS_FATAL ANY)
set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
execute_process(COMMAND ${WORK_DIR}/pc/version
  OUTPUT_VARIABLE said OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT said STREQUAL "${VERSION} ${VERSION}")
  message(FATAL_ERROR "the program built with pkg-config's flags said '${said}'")
endif()

# find_package(Gatehold <version> CONFIG): while the major version is 0 only
# the same minor release will do, as the soname changes with it.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" _ "${VERSION}")
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
math(EXPR next_minor "${minor} + 1")
math(EXPR next_major "${major} + 1")
set(accepted "${major}.${minor}" "${VERSION}")
set(refused "${major}.${next_minor}" "${next_major}.0")
if(minor GREATER 0)
  math(EXPR previous_minor "${minor} - 1")
  list(APPEND refused "${major}.${previous_minor}")
endif()
file(WRITE ${WORK_DIR}/find/CMakeLists.txt [[
cmake_minimum_required(VERSION 3.22)
project(FindGatehold LANGUAGES CXX)
find_package(Gatehold ${WANTED} CONFIG REQUIRED)
if(NOT TARGET Gatehold::Gatehold)
  message(FATAL_ERROR "no Gatehold::Gatehold")
endif()
message(STATUS "found Gatehold ${Gatehold_VERSION}")
]])
foreach(wanted IN LISTS accepted refused)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/find -B ${WORK_DIR}/find/build
      -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
      -DWANTED=${wanted}
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(wanted IN_LIST accepted AND (failed OR NOT out MATCHES "found Gatehold ${VERSION}"))
    message(FATAL_ERROR "find_package(Gatehold ${wanted}) failed:\n${out}")
  elseif(wanted IN_LIST refused AND NOT failed)
    message(FATAL_ERROR "find_package(Gatehold ${wanted}) took ${VERSION}")
  endif()
  message(STATUS "find_package(Gatehold ${wanted}): ${failed}")
endforeach()
