# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# Makes the Debian packages with cpack, looks at their fields, unpacks the
# runtime and development ones into a root of their own (nothing is
# installed on the machine) and builds and runs examples/consumer against
# that root alone; lintian, where installed, checks every package.
#
# -DBUILD_DIR, -DWORK_DIR, -DVERSION, -DSOVERSION, -DCONSUMER_DIR, -DGENERATOR,
# -DCXX_COMPILER, -DCXX_FLAGS, -DBUILD_TYPE, -DCPACK, -DDPKG_DEB, -DLINTIAN (or empty),
# -DMULTIARCH_SCRIPT
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${WORK_DIR})

execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
    -B ${WORK_DIR}/debs
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()

set(core libgatehold-core${SOVERSION})
set(widgets libgatehold-widgets${SOVERSION})
set(development libgatehold-dev)
# Fields of each package, as dpkg-deb -I shows them: the package's name and
# version, and what its Depends must name.
set(core_depends "libqt6core6" "libsqlite3-0" "libsodium23" "libpwquality1" "cracklib-runtime" "libc6")
set(widgets_depends "${core} \\(= ${VERSION}\\)" "libqt6widgets6")
set(development_depends "${core} \\(= ${VERSION}\\)" "${widgets} \\(= ${VERSION}\\)" "qt6-base-dev")
set(root ${WORK_DIR}/root)
foreach(package core widgets development)
  file(GLOB deb ${WORK_DIR}/debs/${${package}}_${VERSION}_*.deb)
  if(NOT deb)
    file(GLOB made ${WORK_DIR}/debs/*.deb)
    message(FATAL_ERROR "no ${${package}} ${VERSION} package among: ${made}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} -I ${deb}
    OUTPUT_VARIABLE info COMMAND_ERROR_IS_FATAL ANY)
  foreach(field "Package: ${${package}}\n" "Version: ${VERSION}\n" "Architecture: [a-z0-9]+\n"
                "Maintainer: [^\n<]+ <[^\n@>]+@[^\n>]+>\n" "Description: [^\n]+")
    if(NOT info MATCHES "\n ${field}")
      message(FATAL_ERROR "${deb} has no field like '${field}':\n${info}")
    endif()
  endforeach()
  string(REGEX MATCH "\n Depends: [^\n]+" depends "${info}")
  foreach(dependency IN LISTS ${package}_depends)
    if(NOT depends MATCHES "[ ,]${dependency}")
      message(FATAL_ERROR "${deb} does not depend on ${dependency}: ${depends}")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} -x ${deb} ${root} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE ${package}_files
    COMMAND_ERROR_IS_FATAL ANY)
  # The libraries' packages say which library they hold, for the programs
  # built against them (shlibs), and have ldconfig run by dpkg's trigger.
  if(NOT package STREQUAL "development")
    execute_process(COMMAND ${DPKG_DEB} --ctrl-tarfile ${deb}
      COMMAND tar -xO ./shlibs ./triggers
      OUTPUT_VARIABLE control COMMAND_ERROR_IS_FATAL ANY)
    if(NOT control MATCHES "libgatehold-${package} ${SOVERSION} ${${package}} \\(>= ${VERSION}\\)"
       OR NOT control MATCHES "\nactivate-noawait ldconfig\n")
      message(FATAL_ERROR "${deb} has no shlibs or ldconfig trigger like its library's:\n${control}")
    endif()
  endif()
endforeach()
# Each library package holds its versioned library alone, the development
# package their link names.
foreach(package core widgets)
  if(NOT ${package}_files MATCHES "/libgatehold-${package}\\.so\\.${SOVERSION}"
     OR ${package}_files MATCHES "/include/|/libgatehold-[a-z]+\\.so( |\n)")
    message(FATAL_ERROR "${${package}} holds:\n${${package}_files}")
  endif()
endforeach()
if(NOT development_files MATCHES "/include/gatehold/Version\\.h"
   OR development_files MATCHES "/libgatehold-[a-z]+\\.so\\.[0-9]")
  message(FATAL_ERROR "${development} holds:\n${development_files}")
endif()

# The script that marks the library packages "Multi-Arch: same" where a
# build puts the libraries in a multiarch directory, run on copies here
# (this build's layout may not be one): it marks those two and no other.
file(MAKE_DIRECTORY ${WORK_DIR}/multiarch)
file(GLOB made ${WORK_DIR}/debs/*.deb)
file(COPY ${made} DESTINATION ${WORK_DIR}/multiarch)
set(GATEHOLD_MULTIARCH_PACKAGES "${core};${widgets}")
configure_file(${MULTIARCH_SCRIPT} ${WORK_DIR}/multiarch/MultiArch.cmake @ONLY)
file(GLOB CPACK_PACKAGE_FILES ${WORK_DIR}/multiarch/*.deb)
include(${WORK_DIR}/multiarch/MultiArch.cmake)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${DPKG_DEB} -f ${deb} Multi-Arch Package
    OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
  set(marked FALSE)
  if(fields MATCHES "Multi-Arch: same")
    set(marked TRUE)
  endif()
  set(library FALSE)
  if(fields MATCHES "Package: (${core}|${widgets})\n")
    set(library TRUE)
  endif()
  if(NOT marked STREQUAL library)
    message(FATAL_ERROR "the Multi-Arch script marked ${deb} wrongly:\n${fields}")
  endif()
endforeach()

# What Debian's own checker says of every package: no error.
if(LINTIAN)
  file(GLOB debs ${WORK_DIR}/debs/*.deb)
  execute_process(COMMAND ${LINTIAN} --fail-on error --tag-display-limit 0 ${debs}
    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "lintian finds errors in the packages:\n${said}")
  endif()
  message(STATUS "lintian:\n${said}")
endif()

# The consumer built against the unpacked root and run from it.
set(build ${WORK_DIR}/consumer)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${root}/usr -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${build}/CMakeCache.txt gatehold_dir REGEX "^Gatehold_DIR:")
if(NOT gatehold_dir MATCHES "=${root}/usr/")
  message(FATAL_ERROR "the consumer found Gatehold elsewhere: ${gatehold_dir}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel 2 COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE libraries ${root}/usr/libgatehold-core.so)
list(GET libraries 0 library)
get_filename_component(libdir ${library} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${libdir})
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${build}/gatehold_consumer OUTPUT_VARIABLE said COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "gatehold_consumer said: ${said}")
