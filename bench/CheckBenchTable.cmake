# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
# Runs the documented way of writing the performance tables
# (scripts/bench-table.sh run), small, and fails unless every benchmark it
# runs ended and gave its table its rows. It measures nothing: the figures
# of so short a run mean nothing, only that the benchmarks still work.
#   cmake -DSOURCE_DIR=... -DBENCH_DIR=... -DOUT_DIR=... -P CheckBenchTable.cmake
file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(
  COMMAND bash "${SOURCE_DIR}/scripts/bench-table.sh" run "${BENCH_DIR}" "${OUT_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE table ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bench-table.sh run failed (${status}):\n${errors}")
endif()
foreach(row "| bare SCRAM connection |" "| hand-written login |" "| 1 |" "| 64 |"
            "| 100000 |" "| 1000000 |")
  string(FIND "${table}" "${row}" at)
  if(at EQUAL -1)
    foreach(name bench_securedlogin bench_pgclients bench_admin)
      if(EXISTS "${OUT_DIR}/${name}.err")
        file(READ "${OUT_DIR}/${name}.err" said)
        string(APPEND errors "\n--- ${name}:\n${said}")
      endif()
    endforeach()
    message(FATAL_ERROR "the tables have no row \"${row}\":\n${table}${errors}")
  endif()
endforeach()
message(STATUS "${table}")
