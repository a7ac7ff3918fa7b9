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
set(rows "| bare SCRAM connection |" "| hand-written login |" "| 1 |" "| 64 |"
         "| 100000 |" "| 1000000 |")
# The sign-on needs a Kerberos realm, which scripts/setup.sh installs; where
# none can be made, the table says so and that is all it can say.
string(FIND "${table}" "Not measured: no Kerberos realm can be made here" noRealm)
if(noRealm EQUAL -1)
  list(APPEND rows "| bare GSSAPI connection |" "| hand-written sign-on |")
else()
  message(WARNING "bench_signon was not measured: no Kerberos realm can be made here")
endif()
foreach(row IN LISTS rows)
  string(FIND "${table}" "${row}" at)
  if(at EQUAL -1)
    foreach(name bench_securedlogin bench_signon bench_pgclients bench_admin)
      if(EXISTS "${OUT_DIR}/${name}.err")
        file(READ "${OUT_DIR}/${name}.err" said)
        string(APPEND errors "\n--- ${name}:\n${said}")
      endif()
    endforeach()
    message(FATAL_ERROR "the tables have no row \"${row}\":\n${table}${errors}")
  endif()
endforeach()
message(STATUS "${table}")
