# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT

# cmake -DPROGRAM=FILE -P CheckHeadless.cmake
# Fails when PROGRAM, or a library that it loads, needs Qt's GUI: a headless
# program must start where there is no display and no session bus.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
  message(FATAL_ERROR "${PROGRAM}: cannot find ${unresolved}")
endif()
set(gui ${resolved})
list(FILTER gui INCLUDE REGEX "libQt6(Widgets|Gui|DBus)")
if(gui)
  message(FATAL_ERROR "${PROGRAM} loads ${gui}")
endif()
set(core ${resolved})
list(FILTER core INCLUDE REGEX "libgatehold-core")
if(NOT core)
  message(FATAL_ERROR "${PROGRAM} does not load the core library: ${resolved}")
endif()
message(STATUS "${PROGRAM} loads no GUI library")
