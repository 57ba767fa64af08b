#!/usr/bin/env bash
# Fault, kill and memory tests of the OK path, natively:
#   tests/faults/run.sh BUILD_DIR [kill|memory|alloc|odd]
#
# Each case sets up a program folder (JWC_TEMP.TXT, Kelvo.dat), runs the OK path (ok_run) and
# checks the outcome chosen for the fault, that no partial file and no temporary file is left,
# and how the program ends: 0, or 1 with the message that the result was not written. Cases
# that need a mount run as root; cases about permissions run as an unprivileged user (root
# ignores permission bits). Where the machine cannot do either, the case says SKIP and why.
# With "kill", "memory", "alloc", "odd", "inplace" or "threads", only the kill tests, the memory
# limits, the sweep of failing allocations, the cases of odd files, the kills and failures inside
# the write in place or the thread tests (100 times each on one CPU) run.
set -uo pipefail

build=${1:?usage: run.sh BUILD_DIR [kill|memory|alloc|odd|inplace|threads]}
only=${2:-}
bin=$(cd "$build/tests" && pwd) || exit 1
okrun=$bin/ok_run
gen=$bin/fault_make_drawing
for p in "$okrun" "$gen"; do
  [ -x "$p" ] || { echo "missing $p (build the native preset)"; exit 1; }
done
for c in awk cmp dd find flock head mkfifo mktemp mount od prlimit sed sha256sum stat timeout truncate; do
  command -v "$c" >/dev/null || { echo "missing command: $c"; exit 1; }
done

work=$(mktemp -d /tmp/kelvo-faults.XXXXXX)
chmod 755 "$work"
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
skipped=0
pass() { echo "  ok    $1"; }
fail() { echo "  FAIL  $1: $2"; failed=1; }
skip() { echo "  SKIP  $1: $2"; skipped=$((skipped + 1)); }

bom=$'\xEF\xBB\xBF'
# crlf VAR LINE…: VAR := the lines, each ended by CR LF (no command substitution, which would
# drop the last line end).
crlf() { local -n out=$1; shift; out=; local l; for l in "$@"; do out+=$l$'\r\n'; done; }
crlf input lg0 ly1 lc2 lt1 "ci 100 50 20"
crlf result hd lg0 ly1 lc2 lt1 "ci 100 50 30"
crlf dat 10 20 2 100 100 1.5 0 0 0.001 0.001; dat=$bom$dat
crlf olddat 10 20 0 100 100 1 0 0 0.001 0.001; olddat=$bom$olddat
crlf dat1 10 20 2 100 100 1 0 0 0.001 0.001; dat1=$bom$dat1
# The choice of $dat over the defaults, where the settings file could not be read for want of
# memory.
crlf datdefault 50 50 2 100 100 1.5 0 0 0.001 0.001; datdefault=$bom$datdefault

# Anything in a program folder beside the two files (and a test's filler): a temporary file
# of any name, which must not be there once a run has ended.
temps() {
  find "$1" -mindepth 1 -maxdepth 1 ! -name JWC_TEMP.TXT ! -name Kelvo.dat ! -name filler \
    2>/dev/null | wc -l
}
same() { [ "$(cat "$1"; echo .)" = "$2." ]; }  # file holds exactly these bytes

# ok_run's output: the message it showed, if any.
told() { grep '^message: ' "$1" | head -1; }
# The message of a result that was not written, with this reason.
told_not_written() {  # output reason
  grep -qF "message: Kelvo－円弧半径変更 | 結果を JWC_TEMP.TXT に書き込めませんでした。 / 図面は変更されていません。 /  / 理由: $2" "$1"
}

# A case folder with the hand-over file and an old settings file.
newcase() {
  local d=$work/$1
  mkdir -p "$d"
  printf '%s' "$input" >"$d/JWC_TEMP.TXT"
  printf '%s' "$olddat" >"$d/Kelvo.dat"
  echo "$d"
}

is_root() { [ "$(id -u)" -eq 0 ]; }

# Runs a command as an unprivileged user: the current one, or nobody when we are root.
as_user() {
  if ! is_root; then "$@"; return; fi
  setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
}
can_drop() {
  ! is_root && return 0
  command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups -- true
}

# A tmpfs of its own (root only), in $mnt; false when the machine cannot mount.
new_mount() {  # name options
  mnt=$work/$1
  mkdir -p "$mnt"
  mount -t tmpfs -o "$2" kelvo-faults "$mnt" 2>/dev/null || return 1
  mounts+=("$mnt")
}

# Fills a file system to the last byte.
fill() { dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null; cat /dev/zero >>"$1/filler" 2>/dev/null; true; }

faults() {
  echo "== fault cases"
  local d rc

  # The target is a folder: nothing can be read, so OK writes nothing; the folder stays.
  d=$work/folder; mkdir -p "$d/JWC_TEMP.TXT"; echo keep >"$d/JWC_TEMP.TXT/inside"
  "$okrun" "$d" 1.5 >/dev/null; rc=$?
  if [ $rc -eq 0 ] && [ -d "$d/JWC_TEMP.TXT" ] && same "$d/JWC_TEMP.TXT/inside" $'keep\n' &&
     [ "$(temps "$d")" -eq 0 ]; then pass "target is a folder: left alone"
  else fail "target is a folder" "rc=$rc"; fi

  # The target is replaced by a folder between reading and writing: the folder stays, the
  # result is not written, nothing is left over, the settings are saved.
  d=$(newcase swapped)
  "$okrun" "$d" 1.5 "rm '$d/JWC_TEMP.TXT' && mkdir '$d/JWC_TEMP.TXT'" >"$work/out"; rc=$?
  if [ $rc -eq 1 ] && [ -d "$d/JWC_TEMP.TXT" ] && [ -z "$(ls -A "$d/JWC_TEMP.TXT")" ] &&
     [ "$(temps "$d")" -eq 0 ] && same "$d/Kelvo.dat" "$dat" &&
     told_not_written "$work/out" "Is a directory"; then
    pass "target replaced by a folder before OK: folder kept, no result, told"
  else fail "target replaced by a folder" "rc=$rc, $(told "$work/out")"; fi

  # The target is a symbolic link: written through it; the link stays a link.
  d=$(newcase link); mkdir -p "$work/link-real"; mv "$d/JWC_TEMP.TXT" "$work/link-real/"
  ln -s ../link-real/JWC_TEMP.TXT "$d/JWC_TEMP.TXT"
  "$okrun" "$d" 1.5 >/dev/null; rc=$?
  if [ $rc -eq 0 ] && [ -L "$d/JWC_TEMP.TXT" ] && same "$work/link-real/JWC_TEMP.TXT" "$result" &&
     [ "$(temps "$d")" -eq 0 ] && [ "$(temps "$work/link-real")" -eq 0 ]; then
    pass "target is a symbolic link: written through, link kept"
  else fail "target is a symbolic link" "rc=$rc, link $( [ -L "$d/JWC_TEMP.TXT" ] && echo kept || echo replaced)"; fi

  # The names the program tries first are taken: the first by a folder, the second by a file
  # that a running writer holds (run as process 1 in a new process namespace, so that the names
  # are known beforehand). Neither is ours to remove, and neither is a reason to fail.
  if is_root && command -v unshare >/dev/null && unshare --pid --fork true 2>/dev/null; then
    d=$(newcase taken)
    local first second
    first=$("$okrun" --temp-name "$d" 1 0) && second=$("$okrun" --temp-name "$d" 1 1)
    mkdir "$first"; echo "someone's" >"$first/inside"
    echo "a writer's" >"$second"
    flock "$second" unshare --pid --fork "$okrun" "$d" 1.5 >/dev/null; rc=$?
    if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$first/inside" $'someone\'s\n' &&
       same "$second" $'a writer\'s\n' && [ "$(ls "$d" | wc -l)" -eq 4 ]; then
      pass "the first two temporary names taken: result written, both left alone"
    else fail "the first temporary names taken" "rc=$rc, $(ls "$d" | tr '\n' ' ')"; fi
  else
    skip "the first temporary names taken" "needs root and unshare to run as process 1"
  fi

  if ! is_root; then
    skip "full disk" "needs root to mount a tmpfs"
    skip "folder without room for a new file" "needs root to mount a tmpfs"
  else
    # A full disk with room for the result in the target's own space: written in place; the
    # settings file too.
    if new_mount full-inplace size=256k; then
      d=$mnt
      for i in $(seq 5000); do printf 'ci 0 0 3\r\n'; done >"$d/JWC_TEMP.TXT"
      printf '%s' "$olddat" >"$d/Kelvo.dat"
      { printf 'hd\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n'; cat "$d/JWC_TEMP.TXT"; } >"$work/full-want"
      fill "$d"
      "$okrun" "$d" 1 >/dev/null; rc=$?
      if [ $rc -eq 0 ] && cmp -s "$d/JWC_TEMP.TXT" "$work/full-want" && [ "$(temps "$d")" -eq 0 ] &&
         same "$d/Kelvo.dat" "$dat1"; then
        pass "full disk, result fits in place: written in place"
      else fail "full disk, result fits in place" "rc=$rc, $(ls "$d" | tr '\n' ' ')"; fi
    else skip "full disk" "cannot mount a tmpfs here"; fi

    # A full disk without room for the result anywhere: no partial result; the failure rule
    # removes the file, so the host finds none.
    if new_mount full-none size=256k; then
      d=$mnt
      for i in $(seq 5000); do printf 'ci 0 0 1\r\n'; done >"$d/JWC_TEMP.TXT"
      printf '%s' "$olddat" >"$d/Kelvo.dat"
      fill "$d"
      "$okrun" "$d" 1.5 >"$work/out"; rc=$?
      if [ $rc -eq 1 ] && [ ! -e "$d/JWC_TEMP.TXT" ] && [ "$(temps "$d")" -eq 0 ] &&
         told_not_written "$work/out" "No space left on device"; then
        pass "full disk, no room for the result: no result file, nothing left over, told"
      else fail "full disk, no room for the result" "rc=$rc, $(told "$work/out"), $(ls -l "$d" | tr '\n' ' ')"; fi
    else skip "full disk" "cannot mount a tmpfs here"; fi

    # A folder that takes no new file (no inode left), the files in it writable: in place.
    if new_mount no-inodes size=256k,nr_inodes=3; then
      d=$mnt
      printf '%s' "$input" >"$d/JWC_TEMP.TXT"
      printf '%s' "$olddat" >"$d/Kelvo.dat"
      "$okrun" "$d" 1.5 >/dev/null; rc=$?
      if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/Kelvo.dat" "$dat" &&
         [ "$(temps "$d")" -eq 0 ]; then
        pass "folder without room for a new file: both files written in place"
      else fail "folder without room for a new file" "rc=$rc, $(ls "$d" | tr '\n' ' ')"; fi
    else skip "folder without room for a new file" "cannot mount a tmpfs here"; fi
  fi

  if ! can_drop; then
    skip "permission cases" "running as root and cannot switch to an unprivileged user (setpriv)"
    return
  fi
  # The folder is read-only, the files in it are the user's and writable: written in place.
  d=$(newcase ro-folder); chmod 644 "$d"/*
  is_root && chown 65534:65534 "$d" "$d"/*
  chmod 555 "$d"
  as_user "$okrun" "$d" 1.5 >/dev/null; rc=$?
  if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/Kelvo.dat" "$dat" &&
     [ "$(temps "$d")" -eq 0 ]; then pass "read-only folder, writable files: written in place"
  else fail "read-only folder" "rc=$rc"; fi
  chmod 755 "$d"

  # The target is read-only: neither replaced nor deleted, as if cancelled; settings saved.
  d=$(newcase ro-target)
  is_root && chown 65534:65534 "$d" "$d"/*
  chmod 444 "$d/JWC_TEMP.TXT"
  as_user "$okrun" "$d" 1.5 >"$work/out"; rc=$?
  if [ $rc -eq 1 ] && same "$d/JWC_TEMP.TXT" "$input" && same "$d/Kelvo.dat" "$dat" &&
     [ "$(temps "$d")" -eq 0 ] && told_not_written "$work/out" "Permission denied"; then
    pass "read-only target: kept as the host wrote it, told"
  else fail "read-only target" "rc=$rc, $(told "$work/out"), $(ls -l "$d" | tr '\n' ' ')"; fi

  # The settings file cannot be written: it stays as it was; the result is written.
  d=$(newcase ro-dat)
  is_root && chown 65534:65534 "$d" "$d"/*
  chmod 444 "$d/Kelvo.dat"
  as_user "$okrun" "$d" 1.5 >/dev/null; rc=$?
  if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/Kelvo.dat" "$olddat" &&
     [ "$(temps "$d")" -eq 0 ]; then pass "settings file not writable: kept, result written"
  else fail "settings file not writable" "rc=$rc, $(ls -l "$d" | tr '\n' ' ')"; fi

  # A settings file owned by someone else in a folder we may not write: kept, result written.
  d=$(newcase foreign-dat)
  is_root && chown 65534:65534 "$d" "$d/JWC_TEMP.TXT"
  if is_root; then chown 0:0 "$d/Kelvo.dat"; chmod 644 "$d/Kelvo.dat"; chmod 555 "$d"
    as_user "$okrun" "$d" 1.5 >/dev/null; rc=$?
    chmod 755 "$d"
    if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/Kelvo.dat" "$olddat" &&
       [ "$(temps "$d")" -eq 0 ]; then pass "settings file of another user: kept, result written"
    else fail "settings file of another user" "rc=$rc"; fi
  fi
}

# The OK path on a million entities, killed at many moments, the write included. Afterwards
# the hand-over file is the original or the complete result, never anything between; and one
# more run leaves no temporary file.
kills() {
  echo "== kill test (a million entities)"
  local d=$work/kill orig=$work/kill-orig want rc
  mkdir -p "$d"
  "$gen" "$orig" 1000000 || { fail "kill test" "cannot make the drawing"; return; }
  cp "$orig" "$d/JWC_TEMP.TXT"
  local t0 t1
  t0=$(date +%s%N)
  "$okrun" "$d" 1.5 >/dev/null || { fail "kill test" "the reference run failed"; return; }
  t1=$(date +%s%N)
  local ms=$(((t1 - t0) / 1000000))
  want=$(sha256sum <"$d/JWC_TEMP.TXT")
  cp "$d/JWC_TEMP.TXT" "$work/kill-want"
  local origsum size
  origsum=$(sha256sum <"$orig")
  size=$(stat -c %s "$d/JWC_TEMP.TXT")
  echo "  one run: ${ms} ms, result ${size} bytes"

  local moments=() k
  for k in 5 15 30 45 60 70 80 90 97; do moments+=("t$((ms * k / 100))"); done
  for k in 1 25 50 75 99; do moments+=("w$((size * k / 100))"); done  # bytes of the temporary file
  local bad=0 mid=0 ends=0 m pid sum tmp
  for m in "${moments[@]}"; do
    cp "$orig" "$d/JWC_TEMP.TXT"
    if [ "${m:0:1}" = t ]; then
      "$okrun" "$d" 1.5 >/dev/null &
      pid=$!
      sleep "$(awk -v m="${m:1}" 'BEGIN { printf "%.3f", m / 1000 }')"
    else
      # Inside the write: the write stalls once that many bytes are out; kill it there.
      "$okrun" "$d" 1.5 --stall-after "${m:1}" >/dev/null &
      pid=$!
      tmp=
      while kill -0 $pid 2>/dev/null; do
        tmp=$(find "$d" -mindepth 1 -maxdepth 1 -type f ! -name JWC_TEMP.TXT ! -name Kelvo.dat \
          -size +"$((${m:1} - 1))"c 2>/dev/null | head -1)
        [ -n "$tmp" ] && break
        sleep 0.01
      done
      [ -n "$tmp" ] && mid=$((mid + 1))
    fi
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    sum=$(sha256sum <"$d/JWC_TEMP.TXT")
    if [ "$sum" = "$want" ]; then ends=$((ends + 1))
    elif [ "$sum" != "$origsum" ]; then bad=1; fail "kill at $m" "JWC_TEMP.TXT is neither the original nor the result"; fi
    # The next run removes what the killed one left, even when the user cancels it.
    "$okrun" "$d" --cancel >/dev/null || { bad=1; fail "kill at $m" "the next run failed"; }
    if [ "$(temps "$d")" -ne 0 ]; then bad=1; fail "kill at $m" "a temporary file is left after the next, cancelled run"; fi
    if [ "$(sha256sum <"$d/JWC_TEMP.TXT")" != "$sum" ]; then bad=1; fail "kill at $m" "the cancelled run changed JWC_TEMP.TXT"; fi
  done
  [ $bad -eq 0 ] && pass "${#moments[@]} kills ($mid inside the write, $ends after the move): original or result, never partial; a cancelled next run cleans up"
  [ $mid -eq 5 ] || fail "kill test" "only $mid of 5 kills landed inside the write"
}

# The write in place (where no new file can be made beside the hand-over file), killed at many
# moments: after each of its steps and at many places of what goes behind its first line, in a
# full file system (the result a little longer than the hand-over file, which the disk has room
# for) and in a read-only folder (the result shorter: the old file's tail must go). Afterwards
# the file is the host's, the complete result, or starts with the line "hq", which the host
# takes as "nothing to do" whatever follows (README); never "hd" in front of half a result.
# Each kill comes once the program says its write stalled there.
inplace_kill_at() {  # folder orig-file want-file moment runner… → counts in k_*
  local d=$1 orig=$2 want=$3 m=$4 out=$work/inplace-kill.out pid first
  shift 4
  cp "$orig" "$d/JWC_TEMP.TXT"
  : >"$out"
  "$@" "$okrun" "$d" 1.5 --stall-in-place "$m" >"$out" &
  pid=$!
  while kill -0 $pid 2>/dev/null && ! grep -qx stalled "$out"; do sleep 0.005; done
  if grep -qx stalled "$out"; then k_inside=$((k_inside + 1)); fi
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
  if cmp -s "$d/JWC_TEMP.TXT" "$want"; then k_result=$((k_result + 1))
  elif cmp -s "$d/JWC_TEMP.TXT" "$orig"; then k_orig=$((k_orig + 1))
  else
    first=$(head -c 7 "$d/JWC_TEMP.TXT" | od -An -c | tr -s ' ')
    # "hq" CR LF
    if [ "$(head -c 4 "$d/JWC_TEMP.TXT" | od -An -tx1 | tr -d ' \n')" = 68710d0a ]; then
      k_stub=$((k_stub + 1))
    else
      k_bad=$((k_bad + 1))
      fail "in-place kill at $m" "JWC_TEMP.TXT is neither the host's nor the result nor behind \"hq\": starts with$first"
    fi
  fi
  k_all=$((k_all + 1))
  [ "$(temps "$d")" -eq 0 ] || { k_bad=$((k_bad + 1)); fail "in-place kill at $m" "a file is left beside it"; }
}

# The result of a run without faults on this hand-over file.
inplace_want() {  # orig want
  local r=$work/inplace-ref
  rm -rf "$r"; mkdir -p "$r"; cp "$1" "$r/JWC_TEMP.TXT"
  "$okrun" "$r" 1.5 >/dev/null && cp "$r/JWC_TEMP.TXT" "$2" ||
    { fail "kills inside the write in place" "the reference run failed"; return 1; }
}

inplace_kills() {
  echo "== kills inside the write in place"
  local d orig want size m k i
  k_all=0 k_inside=0 k_result=0 k_orig=0 k_stub=0 k_bad=0
  # A full file system: 20,000 circles, the result 20 bytes longer, in the last page's room.
  if ! is_root; then
    skip "kills inside the write in place, full disk" "needs root to mount a tmpfs"
  elif new_mount kill-full size=2m; then
    d=$mnt orig=$work/inplace-full-orig want=$work/inplace-full-want
    for i in $(seq 20000); do printf 'ci 0 0 2\r\n'; done >"$orig"
    inplace_want "$orig" "$want" || return
    cp "$orig" "$d/JWC_TEMP.TXT"; printf '%s' "$olddat" >"$d/Kelvo.dat"
    fill "$d"
    size=$(stat -c %s "$want")
    for m in s0 s1 s2 s3 s4; do inplace_kill_at "$d" "$orig" "$want" $m; done
    for k in $(seq 0 19); do inplace_kill_at "$d" "$orig" "$want" $((size * k / 20)); done
  else skip "kills inside the write in place, full disk" "cannot mount a tmpfs here"; fi
  # A read-only folder, as an unprivileged user: the result shorter than the hand-over file.
  if ! can_drop; then
    skip "kills inside the write in place, read-only folder" "cannot switch to an unprivileged user"
  else
    d=$work/kill-ro orig=$work/inplace-ro-orig want=$work/inplace-ro-want
    mkdir -p "$d"
    for i in $(seq 20000); do printf 'ci 0 0 2.000\r\n'; done >"$orig"
    inplace_want "$orig" "$want" || return
    cp "$orig" "$d/JWC_TEMP.TXT"; printf '%s' "$olddat" >"$d/Kelvo.dat"
    is_root && chown 65534:65534 "$d" "$d"/*
    chmod 555 "$d"
    size=$(stat -c %s "$want")
    for m in s0 s1 s2 s3 s4; do inplace_kill_at "$d" "$orig" "$want" $m as_user; done
    for k in $(seq 0 19); do inplace_kill_at "$d" "$orig" "$want" $((size * k / 20)) as_user; done
    chmod 755 "$d"
  fi
  if [ $k_bad -eq 0 ] && [ $k_inside -eq $k_all ] && [ $k_all -gt 0 ]; then
    pass "$k_all kills inside the write in place: $k_orig the host's file, $k_stub behind \"hq\", $k_result the result"
  elif [ $k_inside -ne $k_all ]; then
    fail "kills inside the write in place" "only $k_inside of $k_all kills landed inside the write"
  fi
}

# The write in place in a read-only folder (as an unprivileged user), with its syncs and its
# close on JWC_TEMP.TXT failing as a failing disk makes them (strace injects the error; -P
# counts only the calls on that file: its 1st sync is the one after "hq", the 2nd after the
# rest and the length, the 3rd after the byte that makes "hd"). A failure is told only where
# the file then starts with "hq" ("hq" alone where the rest could not be had); where "hq"
# cannot be put back (every later write and read fails), the result stands and the run ends 0.
inplace_failures() {
  echo "== failing syncs and close of the write in place"
  if ! can_drop; then
    skip "failing syncs and close of the write in place" "cannot switch to an unprivileged user"; return
  fi
  command -v strace >/dev/null || { fail "failing syncs and close" "strace is needed (scripts/deps.sh)"; return; }
  local d=$work/inplace-fail f rc c inj want_rc want_first name
  # strace starts the program itself, as the unprivileged user where we are root.
  local user_prefix=()
  is_root && user_prefix=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  mkdir -p "$d"
  f=$d/JWC_TEMP.TXT
  ready_case() {
    chmod 755 "$d"; printf '%s' "$input" >"$f"; printf '%s' "$olddat" >"$d/Kelvo.dat"
    is_root && chown 65534:65534 "$d" "$d"/*
    chmod 555 "$d"
  }
  # The calls of each kind on the file before the write in place opens it (the reading of the
  # hand-over): the write's own calls are counted from there.
  ready_case
  strace -f -qq -o "$work/calls.trace" -e trace=openat,pread64,pwrite64,fsync,close -P "$f" \
    "${user_prefix[@]}" "$okrun" "$d" 1.5 >/dev/null 2>&1
  before() { awk -v s="$1(" '/O_RDWR/ { exit } index($2, s) == 1 { n++ } END { print n + 0 }' "$work/calls.trace"; }
  local r0 c0
  r0=$(before pread64) c0=$(before close)
  local cases=(
    "the last sync|fsync:error=EIO:when=3|1|hq"
    "the last sync and every one after|fsync:error=EIO:when=3+|1|hq"
    "the sync of the rest|fsync:error=EIO:when=2|1|hq alone"
    "the close|close:error=EIO:when=$((c0 + 1))|1|hq"
    "the last sync, and hq cannot be put back nor read|fsync:error=EIO:when=3 -e inject=pwrite64:error=EIO:when=3+ -e inject=pread64:error=EIO:when=$((r0 + 2))+|0|hd"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r name inj want_rc want_first <<<"$c"
    ready_case
    # shellcheck disable=SC2086  # inj holds further options
    strace -f -qq -o "$work/inject.trace" -e trace=fsync,close,pwrite64,pread64 -e inject=$inj \
      -P "$f" "${user_prefix[@]}" "$okrun" "$d" 1.5 >"$work/out" 2>&1; rc=$?
    local first
    first=$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')
    local ok_state=0
    case $want_first in
      hq) [ "$first" = 68710d0a ] && [ "$(stat -c %s "$f")" -gt 4 ] && ok_state=1 ;;
      "hq alone") same "$f" $'hq\r\n' && ok_state=1 ;;
      hd) same "$f" "$result" && ok_state=1 ;;
    esac
    if ! grep -q INJECTED "$work/inject.trace"; then fail "$name fails" "no error was injected"
    elif [ $rc -ne "$want_rc" ]; then fail "$name fails" "exit $rc, want $want_rc; $(told "$work/out")"
    elif [ $ok_state -ne 1 ]; then fail "$name fails" "JWC_TEMP.TXT starts with $(head -c 8 "$f" | od -An -c | tr -s ' ')"
    elif [ "$want_rc" -eq 1 ] && ! told_not_written "$work/out" "Input/output error (5)"; then
      fail "$name fails" "not told: $(told "$work/out")"
    elif [ "$want_rc" -eq 0 ] && [ -n "$(told "$work/out")" ]; then fail "$name fails" "told: $(told "$work/out")"
    elif [ "$(temps "$d")" -ne 0 ]; then fail "$name fails" "a file is left beside it"
    else
      case $want_first in
        hd) pass "$name fails: the result stands, exit 0, nothing told" ;;
        *) pass "$name fails: told (exit 1), JWC_TEMP.TXT starts with \"hq\" ($want_first)" ;;
      esac
    fi
  done
  chmod 755 "$d"
}

# Each test of a mark or a hand-over between threads, 100 times on one CPU, where a thread
# that would win a race on several CPUs takes turns instead: none may depend on who wins.
thread_tests_one_cpu() {
  echo "== the thread tests, 100 times each on one CPU"
  command -v taskset >/dev/null || { fail "thread tests on one CPU" "taskset is needed"; return; }
  local t entry
  for entry in test_ready_marks test_parallel test_result_ahead test_thread_errors \
               "test_emit:*Worker*" "test_reader:*ReadAhead*" test_replace test_platform; do
    t=${entry%%:*}
    local filter='*'
    [ "$entry" != "$t" ] && filter=${entry#*:}
    [ -x "$bin/$t" ] || { fail "$t on one CPU" "missing $bin/$t"; continue; }
    if taskset -c 0 "$bin/$t" --gtest_repeat=100 --gtest_filter="$filter" --gtest_brief=1 \
         >"$work/repeat.out" 2>&1; then
      pass "$t ($filter): 100 runs on one CPU"
    else
      fail "$t on one CPU" "$(grep -m3 -E 'FAILED|Failure' "$work/repeat.out" | tr '\n' ' ')"
    fi
  done
}

# On one CPU (taskset -c 0) the OK path on a million entities starts no thread at all, as
# platform/tuning.h says: each of its pools and threads waits for a second CPU.
one_cpu_threads() {
  local d=$work/one-cpu orig=$work/kill-orig n
  [ -f "$orig" ] || { fail "threads on one CPU" "no drawing (kill test)"; return; }
  if ! command -v strace >/dev/null || ! command -v taskset >/dev/null; then
    fail "threads on one CPU" "strace and taskset are needed (scripts/deps.sh)"; return
  fi
  mkdir -p "$d"; cp "$orig" "$d/JWC_TEMP.TXT"
  taskset -c 0 strace -f -qq -e trace=clone,clone3 -o "$work/one-cpu.trace" "$okrun" "$d" 1.5 >/dev/null ||
    { fail "threads on one CPU" "the run failed"; return; }
  n=$(grep -c clone "$work/one-cpu.trace")
  if [ "$n" -eq 0 ]; then pass "one CPU, a million entities: no thread started"
  else fail "threads on one CPU" "$n threads started: $(head -3 "$work/one-cpu.trace" | tr '\n' ' ')"; fi
}

# The write stalls once, for a moment, halfway through a large result: the run goes on and
# writes the whole result (a stall on every piece after it would not end in time).
stall_once() {
  local d=$work/stall orig=$work/kill-orig want=$work/kill-want half rc pid seen=0 tmp
  [ -f "$want" ] || { fail "one stall halfway through the write" "no reference result (kill test)"; return; }
  mkdir -p "$d"
  half=$(($(stat -c %s "$want") / 2))
  cp "$orig" "$d/JWC_TEMP.TXT"
  timeout 60 "$okrun" "$d" 1.5 --stall-after "$half" 1500 >/dev/null &
  pid=$!
  while kill -0 $pid 2>/dev/null; do
    tmp=$(find "$d" -mindepth 1 -maxdepth 1 -type f -name 'JWC_TEMP.TXT.~kelvo-*' -size "${half}c" 2>/dev/null | head -1)
    if [ -n "$tmp" ]; then seen=1; break; fi
    sleep 0.01
  done
  wait $pid; rc=$?
  if [ $rc -eq 0 ] && [ $seen -eq 1 ] && cmp -s "$d/JWC_TEMP.TXT" "$want" && [ "$(temps "$d")" -eq 0 ]; then
    pass "one stall halfway through the write: the run goes on, the whole result written"
  else fail "one stall halfway through the write" "rc=$rc, stall seen: $seen"; fi
}

# The hand-over file is marked read-only while the result is being made: it is not replaced
# (as on Windows, where the move refuses a read-only target), the user is told, nothing is left.
readonly_during_walk() {
  local d=$work/ro-walk orig=$work/kill-orig rc pid tmp= out=$work/ro-walk.out
  [ -f "$orig" ] || { fail "hand-over file made read-only during the walk" "no drawing (kill test)"; return; }
  mkdir -p "$d"
  cp "$orig" "$d/JWC_TEMP.TXT"
  printf '%s' "$olddat" >"$d/Kelvo.dat"
  timeout 60 "$okrun" "$d" 1.5 --stall-after 1000000 1500 >"$out" &
  pid=$!
  while kill -0 $pid 2>/dev/null; do
    tmp=$(find "$d" -mindepth 1 -maxdepth 1 -type f -name 'JWC_TEMP.TXT.~kelvo-*' -size 1000000c 2>/dev/null | head -1)
    [ -n "$tmp" ] && break
    sleep 0.01
  done
  chmod 444 "$d/JWC_TEMP.TXT"
  wait $pid; rc=$?
  if [ -n "$tmp" ] && [ $rc -eq 1 ] && cmp -s "$d/JWC_TEMP.TXT" "$orig" &&
     same "$d/Kelvo.dat" "$dat" && [ "$(temps "$d")" -eq 0 ] &&
     told_not_written "$out" "Permission denied"; then
    pass "hand-over file made read-only during the walk: kept as the host wrote it, told"
  else fail "hand-over file made read-only during the walk" "rc=$rc, made read-only during the write: $([ -n "$tmp" ] && echo yes || echo no), $(told "$out")"; fi
  chmod 644 "$d/JWC_TEMP.TXT"
}

# The OK path under a limit of address space (prlimit --as), from too little to read the
# drawing to enough for all of it. At every limit: no abnormal end, the hand-over file as the
# host wrote it or the complete result, no temporary file, Kelvo.dat written; when memory ran
# short in reading, the status line says so and OK writes nothing (exit 0); when it ran short
# after OK (the walk or the save), the user is told and the exit code is 1. A limit too small
# for the program itself (its start, its settings file), below the first of these outcomes, is
# only reported.
# Prints the table of limits and outcomes; each of the three places must fail somewhere.
limit_run() {  # drawing want-file limit-KB → sets outcome
  local orig=$1 want=$2 kb=$3 d=$work/limit out=$work/limit.out rc last
  rm -rf "$d"; mkdir -p "$d"
  cp "$orig" "$d/JWC_TEMP.TXT"
  printf '%s' "$olddat" >"$d/Kelvo.dat"
  # (The shell's own word on an abnormal end goes nowhere: the outcome below reports it.)
  { prlimit --as=$((kb * 1024)) "$okrun" "$d" 1.5 >"$out" 2>"$work/limit.err"; rc=$?; } 2>/dev/null
  # The last progress text, before the one a failed save paints over it behind its message.
  local failtext='painted: × 結果を書き込めませんでした' lastpainted
  last=$(grep '^painted: ' "$out" | grep -vxF "$failtext" | tail -1)
  lastpainted=$(grep '^painted: ' "$out" | tail -1)
  # The settings saved; or, where memory ran short for them, the choice over the defaults (the
  # file could not be read) or none (the rule for a failed save).
  local common=bad
  [ "$(temps "$d")" -eq 0 ] &&
    { [ ! -e "$d/Kelvo.dat" ] || same "$d/Kelvo.dat" "$dat" || same "$d/Kelvo.dat" "$datdefault"; } &&
    common=ok
  if [ $rc -eq 0 ] && [ $common = ok ] && grep -qx 'status: メモリが足りないため JWC_TEMP.TXT を読み込めません' "$out" &&
       [ -z "$last" ] && [ -z "$(told "$out")" ] && cmp -s "$d/JWC_TEMP.TXT" "$orig"; then
    outcome="not read: status line, nothing written, exit 0"
  elif [ $rc -eq 1 ] && [ $common = ok ] && told_not_written "$out" "メモリが足りません。" &&
       [ "$lastpainted" = "$failtext" ] && cmp -s "$d/JWC_TEMP.TXT" "$orig"; then
    if [ "$last" = "painted: ファイル生成中です" ]; then outcome="short in the save: not written, told, exit 1"
    else outcome="short in the walk: not written, told, exit 1"; fi
  elif [ $rc -eq 0 ] && [ $common = ok ] && ! grep -q '^status: .*読み込めません' "$out" &&
       [ -z "$(told "$out")" ] &&
       cmp -s "$d/JWC_TEMP.TXT" "$want"; then
    outcome="written"
  else
    outcome="rc=$rc, $(head -c 200 "$work/limit.err" | tr '\n' ' ') $(told "$out"), $(ls "$d" | tr '\n' ' ')"
    started=0
  fi
}

memory_scan() {  # name drawing want-file from-KB step-KB → checks, prints the table
  local name=$1 orig=$2 want=$3 kb=$4 step=$5 outcome started written=0 anyvalid=0 bad=0
  local lastnotread=0
  local -A seen=()
  local from= prev=
  # One line for each run of limits with the same outcome.
  row() { [ -n "$prev" ] && printf '    %17s KB  %s\n' "$from$( [ "$from" != "$1" ] && echo "–$1")" "$prev"; }
  echo "  limits of address space, $name:"
  while [ $written -lt 2 ] && [ "$kb" -le $((4 << 20)) ]; do
    started=1
    limit_run "$orig" "$want" "$kb"
    if [ $started -eq 1 ]; then anyvalid=1; fi
    # Below the first limit that gives one of the outcomes above, the program's own start and
    # its settings file find too little; the drawing has nothing to do with it.
    if [ $started -eq 0 ]; then
      if [ $anyvalid -eq 1 ]; then outcome="FAULT: $outcome"
      else outcome="too little for the program itself: ${outcome%%,*}"; fi
    fi
    case $outcome in
      written) written=$((written + 1)) ;;
      *) written=0 ;;
    esac
    case $outcome in FAULT*) bad=1 ;; "not read"*) lastnotread=$kb ;; esac
    seen[${outcome%%:*}]=1
    if [ "$outcome" != "$prev" ]; then row $((kb - step)); from=$kb prev=$outcome; fi
    kb=$((kb + step))
  done
  row $((kb - step))
  # Where the read's own limit and the whole run's lie within one step (the walk and the save
  # take little beside the model), the limits between them are tried at a sixteenth of it.
  if [ -n "${seen[not read]:-}" ] && [ -z "${seen[short in the walk]:-}" ] && [ $step -ge 1024 ]; then
    local lo=$lastnotread k
    echo "    between $lo and $((lo + step)) KB, every $((step / 16)) KB:"
    from= prev=
    for ((k = lo + step / 16; k < lo + step; k += step / 16)); do
      started=1
      limit_run "$orig" "$want" "$k"
      [ $started -eq 1 ] || { outcome="FAULT: $outcome"; bad=1; }
      seen[${outcome%%:*}]=1
      if [ "$outcome" != "$prev" ]; then row $((k - step / 16)); from=$k prev=$outcome; fi
    done
    row $((k - step / 16))
  fi
  [ $bad -eq 0 ] || fail "memory limits, $name" "an outcome above is a fault"
  memory_seen+=("${!seen[@]}")
}

memory() {
  echo "== memory limits (prlimit --as)"
  local big=$work/kill-orig bigwant=$work/kill-want small=$work/small small_want=$work/small-want d=$work/limit
  [ -f "$big" ] || { "$gen" "$big" 1000000 || { fail "memory limits" "cannot make the drawing"; return; }; }
  if [ ! -f "$bigwant" ]; then
    mkdir -p "$d"; cp "$big" "$d/JWC_TEMP.TXT"
    "$okrun" "$d" 1.5 >/dev/null && cp "$d/JWC_TEMP.TXT" "$bigwant" || { fail "memory limits" "the reference run failed"; return; }
  fi
  # Small enough to be read and written on one thread.
  "$gen" "$small" 15000 || { fail "memory limits" "cannot make the drawing"; return; }
  rm -rf "$d"; mkdir -p "$d"; cp "$small" "$d/JWC_TEMP.TXT"
  "$okrun" "$d" 1.5 >/dev/null && cp "$d/JWC_TEMP.TXT" "$small_want" || { fail "memory limits" "the reference run failed"; return; }
  memory_seen=()
  memory_scan "a million entities ($(($(stat -c %s "$big") >> 20)) MB), every 32 MB" "$big" "$bigwant" 32768 32768
  memory_scan "15,000 entities, every 64 KB" "$small" "$small_want" 4096 64
  # The save writes the bytes the walk has made, and takes next to nothing of its own: a limit
  # that leaves it short may fall between the steps, and the allocation sweep fails each of its
  # allocations in turn anyway.
  local place
  for place in "not read" "short in the walk" "short in the save"; do
    if printf '%s\n' "${memory_seen[@]}" | grep -qx "$place"; then
      pass "memory limits: some limit gave \"$place\", as it must be handled"
    elif [ "$place" = "short in the save" ]; then
      echo "  --    memory limits: no limit gave \"$place\" (its allocations: the sweep above)"
    else
      fail "memory limits" "no limit gave \"$place\""
    fi
  done
}

# Odd things in place of the two files, and a settings file that needs no writing.
odd_files() {
  echo "== odd files, the settings file"
  local d rc before after

  # A FIFO as the hand-over file: not read (nobody writes to it), so OK writes nothing; no wait.
  d=$work/fifo-temp; mkdir -p "$d"; mkfifo "$d/JWC_TEMP.TXT"; printf '%s' "$olddat" >"$d/Kelvo.dat"
  timeout 20 "$okrun" "$d" 1.5 >"$work/out"; rc=$?
  if [ $rc -eq 0 ] && [ -p "$d/JWC_TEMP.TXT" ] && grep -qx 'status: JWC_TEMP.TXT を読み込めません' "$work/out" &&
     [ -z "$(told "$work/out")" ]; then
    pass "a FIFO as the hand-over file: not read, told, nothing written, no wait"
  else fail "a FIFO as the hand-over file" "rc=$rc (124: it waited), $(head -1 "$work/out")"; fi

  # A FIFO as the settings file: the defaults, no wait; the result is written.
  d=$work/fifo-dat; mkdir -p "$d"; printf '%s' "$input" >"$d/JWC_TEMP.TXT"; mkfifo "$d/Kelvo.dat"
  timeout 20 "$okrun" "$d" 1.5 >"$work/out"; rc=$?
  if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result"; then
    pass "a FIFO as the settings file: the defaults, the result written, no wait"
  else fail "a FIFO as the settings file" "rc=$rc (124: it waited)"; fi

  # A settings file of a gigabyte (sparse) under an address space of 512 MB: only its start is
  # read, its ten lines count, and it is written again in our form.
  d=$work/big-dat; mkdir -p "$d"; printf '%s' "$input" >"$d/JWC_TEMP.TXT"
  printf '%s' "$dat1" >"$d/Kelvo.dat"; truncate -s 1G "$d/Kelvo.dat"
  prlimit --as=$((512 << 20)) "$okrun" "$d" 1.5 >"$work/out" 2>&1; rc=$?
  if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/Kelvo.dat" "$dat"; then
    pass "a settings file of a gigabyte: its first lines read, the result and the settings written"
  else fail "a settings file of a gigabyte" "rc=$rc, $(head -c 200 "$work/out"), $(stat -c %s "$d/Kelvo.dat") bytes"; fi

  # Settings that do not change: the file is not written again (the same file, the same time).
  # One that changes, or one in another form than ours (no mark, LF alone), is written.
  d=$(newcase dat-same); printf '%s' "$dat" >"$d/Kelvo.dat"
  before=$(stat -c '%i %y' "$d/Kelvo.dat")
  "$okrun" "$d" 1.5 >/dev/null; rc=$?
  after=$(stat -c '%i %y' "$d/Kelvo.dat")
  if [ $rc -eq 0 ] && [ "$before" = "$after" ] && same "$d/Kelvo.dat" "$dat"; then
    pass "unchanged settings: the file is not written again"
  else fail "unchanged settings" "rc=$rc, before $before, after $after"; fi
  local form
  for form in changed no-mark lf; do
    d=$(newcase "dat-$form")
    case $form in
      changed) printf '%s' "${dat/1.5/2.5}" >"$d/Kelvo.dat" ;;  # one byte apart
      no-mark) printf '%s' "${dat#"$bom"}" >"$d/Kelvo.dat" ;;
      lf) printf '%s' "$dat" | tr -d '\r' >"$d/Kelvo.dat" ;;
    esac
    before=$(stat -c '%i' "$d/Kelvo.dat")
    "$okrun" "$d" 1.5 >/dev/null; rc=$?
    after=$(stat -c '%i' "$d/Kelvo.dat")
    if [ $rc -eq 0 ] && [ "$before" != "$after" ] && same "$d/Kelvo.dat" "$dat"; then
      pass "settings file $form: written again in our form"
    else fail "settings file $form" "rc=$rc, inode $before -> $after"; fi
  done
}

# The OK path with the Nth allocation of the process failing (libfail_alloc.so, malloc and its
# kin, operator new through them), for every N from the first to the last allocation of a whole
# run, on a small file with Japanese text in CP932 and in UTF-8. Every run must end as one of:
#   the complete result: exit 0, no message;
#   the file as the host wrote it, and told: the status line says it was not read (exit 0), or
#   a message says it was not written (exit 1);
#   (an allocation of this test's own setting up, before the program: exit 5, the file as it was.)
# Never an abnormal end, never a '?' or any other file, no temporary file left; the settings
# file holds the new settings, the user's choice over the defaults (the old ones could not be
# read) or nothing (the rule for a failed save), and the old ones only where the dialog never
# closed.
alloc_sweep() {
  echo "== every allocation failing in turn (LD_PRELOAD)"
  local lib=$bin/libfail_alloc.so enc
  # The message where memory ran short before the dialog closed.
  local cannot_go_on='メモリが足りないため続けられません。 / 図面は変更されていません。'

  [ -f "$lib" ] || { fail "allocation sweep" "missing $lib"; return; }
  # "半径 R=20 の円" and "部品" in each encoding.
  local text_cp932=$'\x94\xbc\x8c\x61 R=20 \x82\xcc\x89\x7e' text_utf8='半径 R=20 の円'
  for enc in cp932 utf8; do
    local d=$work/alloc-$enc orig=$work/alloc-$enc.orig want=$work/alloc-$enc.want
    local report=$work/alloc-$enc.report out=$work/alloc-$enc.out text pre=
    if [ $enc = cp932 ]; then text=$text_cp932; else text=$text_utf8; pre=$bom; fi
    local host
    crlf host lg0 ly1 lc2 lt1 "ci 100 50 20" "ci 0 0 10 0.5 1.5 1 0" "ch 10 20 1 0 \"$text"
    printf '%s' "$pre$host" >"$orig"
    rm -rf "$d"; mkdir -p "$d"; cp "$orig" "$d/JWC_TEMP.TXT"; printf '%s' "$olddat" >"$d/Kelvo.dat"
    KELVO_ALLOC_REPORT=$report LD_PRELOAD=$lib "$okrun" "$d" 1.5 >"$out" 2>&1 ||
      { fail "allocation sweep, $enc" "the run without a failure failed: $(head -c 200 "$out")"; continue; }
    cp "$d/JWC_TEMP.TXT" "$want"
    local total
    total=$(awk '{ print $2 }' "$report")
    # The reference itself: the text back in its own encoding, the circles changed.
    if ! grep -qaF "ch 10 20 1 0 \"$text" "$want" || ! grep -qa '^ci 100 50 30' "$want" ||
       grep -qa '?' "$want" || [ "${total:-0}" -lt 50 ]; then
      fail "allocation sweep, $enc" "the reference result is not the complete one ($total allocations)"; continue
    fi
    local n rc failed_at kind bad=0 written=0 notread=0 notwritten=0 setup=0
    for n in $(seq 1 "$total"); do
      rm -rf "$d"; mkdir -p "$d"; cp "$orig" "$d/JWC_TEMP.TXT"; printf '%s' "$olddat" >"$d/Kelvo.dat"
      rm -f "$report"
      { KELVO_FAIL_ALLOC=$n KELVO_ALLOC_REPORT=$report LD_PRELOAD=$lib "$okrun" "$d" 1.5 >"$out" 2>&1; rc=$?; } 2>/dev/null
      failed_at=$(awk '{ print $4 }' "$report" 2>/dev/null)
      kind=
      if [ "$failed_at" != "$n" ]; then kind="allocation $n never came"
      elif [ "$(temps "$d")" -ne 0 ]; then kind="a temporary file left"
      elif [ $rc -eq 5 ] && cmp -s "$d/JWC_TEMP.TXT" "$orig" && same "$d/Kelvo.dat" "$olddat"; then
        setup=$((setup + 1))
      elif ! { [ ! -e "$d/Kelvo.dat" ] || same "$d/Kelvo.dat" "$dat" || same "$d/Kelvo.dat" "$datdefault" ||
               { same "$d/Kelvo.dat" "$olddat" && grep -q "^message: .*$cannot_go_on" "$out"; }; }; then
        kind="the settings file holds neither the new settings nor none (nor the old ones where the dialog never closed)"
      elif [ $rc -eq 0 ] && cmp -s "$d/JWC_TEMP.TXT" "$want" && [ -z "$(told "$out")" ]; then
        written=$((written + 1))
      elif [ $rc -eq 0 ] && cmp -s "$d/JWC_TEMP.TXT" "$orig" && [ -z "$(told "$out")" ] &&
           grep -qx 'status: メモリが足りないため JWC_TEMP.TXT を読み込めません' "$out"; then
        notread=$((notread + 1))
      elif [ $rc -eq 1 ] && cmp -s "$d/JWC_TEMP.TXT" "$orig" &&
           grep -q '^message: Kelvo－円弧半径変更 | .*図面は変更されていません。' "$out"; then
        notwritten=$((notwritten + 1))
      elif [ $rc -gt 128 ]; then kind="ended by signal $((rc - 128))"
      elif cmp -s "$d/JWC_TEMP.TXT" "$want"; then kind="the result written, but exit $rc or a message"
      elif cmp -s "$d/JWC_TEMP.TXT" "$orig"; then kind="not written, but not told (exit $rc)"
      else kind="JWC_TEMP.TXT is neither the host's nor the complete result (exit $rc)"; fi
      if [ -n "$kind" ]; then
        bad=$((bad + 1))
        [ $bad -le 5 ] && echo "        allocation $n of $total: $kind; $(tr '\n' ' ' <"$out" | head -c 300)"
      fi
    done
    echo "        $enc, allocations 1-$total: $written written, $notread not read and told," \
      "$notwritten not written and told, $setup in the test's own setting up"
    if [ $bad -eq 0 ] && [ $notread -gt 0 ] && [ $notwritten -gt 0 ]; then
      pass "allocation sweep, $enc: every one of $total allocations failing gives the result or the file untouched and told"
    elif [ $bad -eq 0 ]; then fail "allocation sweep, $enc" "the sweep never failed the read and the save both"
    else fail "allocation sweep, $enc" "$bad of $total runs ended otherwise"; fi
  done
}

case $only in
  kill) kills; inplace_kills; one_cpu_threads ;;
  inplace) inplace_kills; inplace_failures ;;
  threads) thread_tests_one_cpu ;;
  memory) memory ;;
  alloc) alloc_sweep ;;
  odd) odd_files ;;
  *)
    faults
    odd_files
    alloc_sweep
    kills
    inplace_kills
    inplace_failures
    one_cpu_threads
    thread_tests_one_cpu
    stall_once
    readonly_during_walk
    memory
    ;;
esac
echo
if [ $failed -ne 0 ]; then echo "== fault tests: FAILED"; exit 1; fi
[ $skipped -gt 0 ] && echo "== fault tests passed, $skipped SKIPPED (see above)" || echo "== fault tests passed"
exit 0
