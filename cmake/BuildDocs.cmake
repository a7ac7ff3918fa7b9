# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.22)

# Builds the API reference into OUT_DIR (html/, and the .qch when the
# Doxyfile asks for one) from the installed headers. The headers are copied
# to OUT_DIR/include/gatehold first, so that each page names the include line
# an application writes; warnings are given with the source's file name.
# Doxygen fails on any warning, an undocumented public name among them.
#
# -DDOXYGEN -DDOXYFILE (the configured docs/Doxyfile.in) -DMAINPAGE
# -DHEADERS (separated by "|") -DOUT_DIR
foreach(var DOXYGEN DOXYFILE MAINPAGE HEADERS OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildDocs.cmake needs -D${var}")
  endif()
endforeach()
string(REPLACE "|" ";" HEADERS "${HEADERS}")

set(include_dir ${OUT_DIR}/include)
file(REMOVE_RECURSE ${include_dir} ${OUT_DIR}/html)
file(MAKE_DIRECTORY ${include_dir}/gatehold)
file(COPY ${HEADERS} DESTINATION ${include_dir}/gatehold)

get_filename_component(image_dir ${MAINPAGE} DIRECTORY)
file(WRITE ${OUT_DIR}/Doxyfile "@INCLUDE = \"${DOXYFILE}\"
INPUT = \"${MAINPAGE}\" \"${include_dir}/gatehold\"
USE_MDFILE_AS_MAINPAGE = \"${MAINPAGE}\"
IMAGE_PATH = \"${image_dir}\"
STRIP_FROM_PATH = \"${include_dir}\" \"${image_dir}\"
STRIP_FROM_INC_PATH = \"${include_dir}\"
OUTPUT_DIRECTORY = \"${OUT_DIR}\"
")
execute_process(COMMAND ${DOXYGEN} ${OUT_DIR}/Doxyfile
  WORKING_DIRECTORY ${OUT_DIR}
  RESULT_VARIABLE failed
  OUTPUT_VARIABLE output ERROR_VARIABLE output)
# Warnings name the source, not its copy.
foreach(header IN LISTS HEADERS)
  get_filename_component(name ${header} NAME)
  string(REPLACE "${include_dir}/gatehold/${name}:" "${header}:" output "${output}")
endforeach()
if(output)
  message(NOTICE "${output}")
endif()
if(failed)
  message(FATAL_ERROR "doxygen failed (${failed}): every public name needs a doc comment")
endif()
message(STATUS "API reference: ${OUT_DIR}/html/index.html")
