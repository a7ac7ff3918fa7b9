# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# Configures, builds and runs the outside project in `source`; `program` is
# the path of what it built.
function(build_and_run source build target program)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${build}/${target} OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "${target} said: ${out}")
  set(${program} ${build}/${target} PARENT_SCOPE)
endfunction()

build_and_run(${SOURCE_DIR} ${WORK_DIR}/build gatehold_consumer program)
# The applications with a window build against the installed package too:
# they name nothing but its headers and targets.
foreach(example quickstart demo)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/../${example}
    -B ${WORK_DIR}/build-${example} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build-${example}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The quickstart runs as built, as a person would: on its first run (it makes
# its table) and on the next (it opens the one it made), each through a login,
# a guarded function and the administration window (QuickstartDriver.cpp types
# and clicks); an error box fails the test.
foreach(run first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
      QT_PLUGIN_PATH=${QUICKSTART_PLUGINS} QT_QPA_GENERIC_PLUGINS=gatehold-quickstart-driver
      XDG_DATA_HOME=${WORK_DIR}/quickstart-data LANG=C LC_ALL=C
      ${WORK_DIR}/build-quickstart/gatehold_quickstart
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "the window said: Logged in as Administrator, access level 0"
     OR NOT out MATCHES "the guarded function said: Done"
     OR NOT out MATCHES "the administration window opened")
    message(FATAL_ERROR "The quickstart's ${run} run ended with ${status}:\n${out}\n${err}")
  endif()
  message(STATUS "The quickstart's ${run} run: ${out}")
endforeach()
# The demo, as built, through a login as its administrator; an error box
# fails the test.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    QT_PLUGIN_PATH=${QUICKSTART_PLUGINS} QT_QPA_GENERIC_PLUGINS=gatehold-quickstart-driver
    GATEHOLD_DRIVER_USER=master GATEHOLD_DRIVER_PASSWORD=master LANG=C LC_ALL=C
    ${WORK_DIR}/build-demo/gatehold-demo
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "the window said: [^\n]*master")
  message(FATAL_ERROR "The demo ended with ${status}:\n${out}\n${err}")
endif()
message(STATUS "The demo's run: ${out}")
# The QML example, built against the installed QML module, runs through a
# login on its form (QmlExampleDriver.cpp) on its first run and its next.
if(WITH_QML)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/../qml
    -B ${WORK_DIR}/build-qml -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build-qml
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  foreach(run first second)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        QT_QUICK_BACKEND=software
        QT_PLUGIN_PATH=${QUICKSTART_PLUGINS} QT_QPA_GENERIC_PLUGINS=gatehold-qml-example-driver
        XDG_DATA_HOME=${WORK_DIR}/qml-example-data LANG=C LC_ALL=C
        ${WORK_DIR}/build-qml/gatehold_qml_example
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0
       OR NOT out MATCHES "the window said: Logged in as Administrator, access level 0")
      message(FATAL_ERROR "The QML example's ${run} run ended with ${status}:\n${out}\n${err}")
    endif()
    message(STATUS "The QML example's ${run} run: ${out}")
  endforeach()
endif()
# The one that asks for Core only must load no GUI.
build_and_run(${CORE_SOURCE_DIR} ${WORK_DIR}/build-core gatehold_core_consumer program)
execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -P ${CHECK_HEADLESS}
  COMMAND_ERROR_IS_FATAL ANY)
