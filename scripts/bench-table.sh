#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Gatehold authors
# SPDX-License-Identifier: MIT
# Writes the performance tables of docs/performance.md from one run's output
# of the benchmarks, with the machine and its load beside them.
#
#   scripts/bench-table.sh run [BENCH_DIR] [OUT_DIR]
#       runs bench_securedlogin, bench_signon, bench_pgclients and
#       bench_admin's first paint from BENCH_DIR (build/bench), saving
#       each one's output, the machine and the load (uptime) before and
#       after each in OUT_DIR (bench-output/), then
#       prints the tables. GATEHOLD_BENCH_ROUNDS, GATEHOLD_BENCH_SECONDS and
#       GATEHOLD_BENCH_ROWS pass through to the benchmarks.
#   scripts/bench-table.sh table [OUT_DIR]
#       prints the tables from a run saved before.
#   scripts/bench-table.sh update [OUT_DIR] [FILE]
#       puts them into FILE (docs/performance.md) between the lines
#       "<!-- bench-table begin -->" and "<!-- bench-table end -->".
#
# Nothing is typed by hand: every figure comes from the saved output.
set -euo pipefail
cd "$(dirname "$0")/.."

run() {
  local bench=${1:-build/bench} out=${2:-bench-output}
  mkdir -p "$out"
  {
    echo "machine: $(uname -srm), $(nproc) cores,"\
      "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
    echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "rounds: ${GATEHOLD_BENCH_ROUNDS:-default}, seconds: ${GATEHOLD_BENCH_SECONDS:-default}," \
      "rows: ${GATEHOLD_BENCH_ROWS:-default}"
  } > "$out/machine.txt"
  local name
  for name in bench_securedlogin bench_signon bench_pgclients bench_admin; do
    echo "load before $name: $(uptime)" >> "$out/machine.txt"
    local args=() env=()
    # The window at its own two sizes (100,000 and 1,000,000 users).
    [ "$name" = bench_admin ] && args=(--benchmark_filter=FirstPaint) && env=(-u GATEHOLD_BENCH_ROWS)
    env "${env[@]}" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$bench/$name" "${args[@]}" \
      > "$out/$name.txt" 2> "$out/$name.err" || true
    echo "load after $name: $(uptime)" >> "$out/machine.txt"
  done
  table "$out"
}

table() {
  local out=${1:-bench-output}
  echo "Measured by \`scripts/bench-table.sh run\` in one run; figures are medians over"
  echo "the rounds, with the least and the most in brackets."
  echo
  sed 's/^/    /' "$out/machine.txt"
  echo
  if [ -f "$out/bench_securedlogin.txt" ]; then
    echo "**A login on a server-secured table** (\`bench_securedlogin\`, durable server):"
    echo "Gatehold beside each peer, run in turn in each iteration."
    echo
    paired_table "$out/bench_securedlogin.txt"
    grep -h '^Round trips' "$out/bench_securedlogin.txt" | sed 's/^/\n/' || true
    echo
  fi
  if [ -f "$out/bench_signon.txt" ]; then
    local signon=$out/bench_signon.txt
    echo "**A sign-on with a Kerberos ticket** (\`bench_signon\`, durable server, GSSAPI"
    echo "over GSS encryption): Gatehold beside each peer, run in turn in each iteration."
    echo
    if grep -q 'in turn in each iteration: ratio' "$signon"; then
      paired_table "$signon"
      # "Sign-on ... (median wall time ...): Gatehold 8744.9 (...),
      #  bare GSSAPI connection 5401.2 (...); ratio ..."
      awk '/^Sign-on with a Kerberos ticket \(median wall time/ {
          line = $0; sub(/^[^:]*: /, "", line); sub(/; ratio.*/, "", line)
          split(line, side, /\), /)
          for (i = 1; i <= 2; i++) {
            name = side[i]; sub(/ [0-9.]+ \(.*/, "", name)
            value = side[i]; sub(/^[^0-9]* /, "", value); sub(/ .*/, "", value)
            if (!(name in ms)) { ms[name] = sprintf("%.1f", value / 1000); order[++n] = name }
          }
        }
        END {
          if (!n) exit
          text = ""
          for (i = 1; i <= n; i++) text = text (i > 1 ? ", " : "") order[i] " " ms[order[i]] " ms"
          printf "\nA sign-on, each side run on its own (medians over the rounds): %s\n", text
        }' "$signon"
      grep -h '^Reading the ticket' "$signon" | sed 's/^/\n/' || true
    else
      # A benchmark that could not run here (no Kerberos realm can be made)
      # says why, in place of an empty table.
      grep -h -m 1 ': a round FAILED: ' "$signon" | sed 's/^.*: a round FAILED: /Not measured: /' \
        || echo "Not measured: bench_signon gave no figures"
    fi
    echo
  fi
  if [ -f "$out/bench_pgclients.txt" ]; then
    echo "**Many programs logging in at once** (\`bench_pgclients\`): logins per second,"
    echo "Gatehold / peer, and the ratio's median (least-most) over the rounds."
    echo
    echo "| N | server | server, lockout and trail | file | file, lockout and trail |"
    echo "|---|---|---|---|---|"
    awk '
      /^BM_PgClients\/file:[01]\/guarded:[01]\/clients:[0-9]+ / && !/a round FAILED/ {
        split($1, part, /[:\/]/)
        file = part[3]; guarded = part[5]; n = part[7]
        rest = $0; sub(/^[^(]*\(/, "", rest); sub(/;.*/, "", rest)
        # The columns: name, place, kind, then the figures; the ratio after
        # the raw side.
        cell[n, file, guarded] = sprintf("%s / %s (%s, %s)", commas($4), commas($8), $12, rest)
        if (!(n in seen)) { seen[n] = 1; order[++count] = n }
      }
      /a round FAILED/ {
        split($1, part, /[:\/]/)
        failed[part[7], part[3], part[5]]++
      }
      function commas(x,   s, out) {
        s = sprintf("%d", x); out = ""
        while (length(s) > 3) {
          out = "," substr(s, length(s) - 2) out
          s = substr(s, 1, length(s) - 3)
        }
        return s out
      }
      function show(n, f, g,   text) {
        text = ((n, f, g) in cell) ? cell[n, f, g] : "-"
        if ((n, f, g) in failed) text = text " (" failed[n, f, g] " round(s) failed)"
        return text
      }
      END {
        # Fewest clients first.
        for (i = 2; i <= count; i++)
          for (j = i; j > 1 && order[j - 1] + 0 > order[j] + 0; j--) {
            t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
          }
        for (i = 1; i <= count; i++) {
          n = order[i]
          printf "| %s | %s | %s | %s | %s |\n", n, show(n, 0, 0), show(n, 0, 1), show(n, 1, 0),
                 show(n, 1, 1)
        }
      }' "$out/bench_pgclients.txt"
    grep -h '^Round trips' "$out/bench_pgclients.txt" | sed 's/^/\n/' || true
  fi
  if [ -f "$out/bench_admin.txt" ]; then
    echo
    echo "**The administration window** (\`bench_admin\`): the medians of its openings"
    echo "in turn with two peers on the same file: to the first paint of its rows, and"
    echo "to the moment it is free for input again (what the event loop had queued at"
    echo "that paint, the grid's first step of finding its rows included, is done)."
    echo "First beside a bare QTableView over a QSqlTableModel (the list alone):"
    echo
    admin_table peer ratio free_ratio "$out/bench_admin.txt"
    echo
    echo "Then beside the same window written by hand (a QDialog with that view, the"
    echo "commands, the navigator, the order list and the data page):"
    echo
    admin_table form form_ratio form_free_ratio "$out/bench_admin.txt"
  fi
}

# The table of a benchmark's paired ratios, one row for each peer, from its
# summary's lines "<what>, <peer>, in turn in each iteration: ratio 1.23
# (1.10-1.40; 1.2 ...) (target ...".
paired_table() {
  echo "| peer | ratio, median (least-most) | rounds |"
  echo "|---|---|---|"
  awk -F', ' '/in turn in each iteration: ratio/ {
      peer = $2
      line = $0
      sub(/.*: ratio /, "", line)
      median = line; sub(/ .*/, "", median)
      spread = line; sub(/^[^(]*\(/, "", spread); sub(/;.*/, "", spread)
      rounds = line; sub(/^[^;]*; /, "", rounds); sub(/\).*/, "", rounds)
      printf "| %s | %s (%s) | %s |\n", peer, median, spread, rounds
    }' "$1"
}

# One table of bench_admin's first paints against the peer whose counters
# are named by $1 (its times), $2 and $3 (the ratios; "paired_" before them
# for the medians of the paired ratios).
admin_table() {
  local peer=$1 ratio=$2 free_ratio=$3 file=$4
  echo "| users | openings | first paint, Gatehold / peer ms | ratio (paired) | free for input, Gatehold / peer ms | ratio (paired) |"
  echo "|---|---|---|---|---|---|"
  awk -v peer="$peer" -v ratio="$ratio" -v free_ratio="$free_ratio" '
    /^BM_AdminFirstPaint\/[0-9]+/ {
      split($1, part, "/"); users = part[2]
      delete v
      for (i = 2; i <= NF; i++) if (split($i, kv, "=") == 2) v[kv[1]] = kv[2]
      printf "| %s | %s | %.1f / %.1f | %.2f (%.2f) | %.1f / %.1f | %.2f (%.2f) |\n", users, $6,
             ("ms" in v ? v["ms"] : $2), v[peer "_ms"], v[ratio], v["paired_" ratio], v["free_ms"], v[peer "_free_ms"],
             v[free_ratio], v["paired_" free_ratio]
    }' "$file"
}

update() {
  local out=${1:-bench-output} file=${2:-docs/performance.md}
  table "$out" > "$out/table.md"
  awk -v tables="$out/table.md" '
    /^<!-- bench-table end -->$/ { inside = 0 }
    !inside { print }
    /^<!-- bench-table begin -->$/ {
      inside = 1
      while ((getline line < tables) > 0) print line
    }' "$file" > "$file.new"
  mv "$file.new" "$file"
}

case ${1:-} in
  run) shift; run "$@" ;;
  table) shift; table "$@" ;;
  update) shift; update "$@" ;;
  *) sed -n '4,20p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
