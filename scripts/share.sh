# Sourced by the scripts whose work a small machine does a share of a run
# (scripts/sanitize.sh: the checking stages' programs; test.sh: the join
# sweep's orders), so that the whole CI run keeps within its time there.
# On fewer than six processors a run takes one part of several, one for
# every three processors short of six (two processors take a third), the
# part in turn by the day of the year (UTC), so that the whole is done within
# that many days; six or more processors take the whole on every run.

# share_parts: the parts for the processors this run may use.
share_parts() {
  local processors
  processors="$(nproc)"
  echo $((processors >= 6 ? 1 : (6 + processors - 1) / processors))
}

# share_day: the day of the year (UTC), which picks the part (modulo the
# parts) and the turn of a rotation.
share_day() {
  echo $((10#$(date -u +%j)))
}
