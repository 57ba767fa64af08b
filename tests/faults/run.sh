#!/usr/bin/env bash
# Fault and kill tests of the OK path, natively: tests/faults/run.sh BUILD_DIR [kill]
#
# Each case sets up a program folder (JWC_TEMP.TXT, Kelvo.dat), runs the OK path (ok_run) and
# checks the outcome chosen for the fault, that no partial file and no temporary file is left,
# and that the program ends normally. Cases that need a mount run as root; cases about
# permissions run as an unprivileged user (root ignores permission bits). Where the machine
# cannot do either, the case says SKIP and why. With "kill", only the kill test runs.
set -uo pipefail

build=${1:?usage: run.sh BUILD_DIR [kill]}
only=${2:-}
bin=$(cd "$build/tests" && pwd) || exit 1
okrun=$bin/ok_run
gen=$bin/fault_make_drawing
for p in "$okrun" "$gen"; do
  [ -x "$p" ] || { echo "missing $p (build the native preset)"; exit 1; }
done
for c in awk cmp dd find mktemp mount sha256sum stat; do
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

# Anything in a program folder beside the two files (and a test's filler): a temporary file
# of any name, which must not be there once a run has ended.
temps() {
  find "$1" -mindepth 1 -maxdepth 1 ! -name JWC_TEMP.TXT ! -name Kelvo.dat ! -name filler \
    2>/dev/null | wc -l
}
same() { [ "$(cat "$1"; echo .)" = "$2." ]; }  # file holds exactly these bytes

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
  "$okrun" "$d" 1.5; rc=$?
  if [ $rc -eq 0 ] && [ -d "$d/JWC_TEMP.TXT" ] && same "$d/JWC_TEMP.TXT/inside" $'keep\n' &&
     [ "$(temps "$d")" -eq 0 ]; then pass "target is a folder: left alone"
  else fail "target is a folder" "rc=$rc"; fi

  # The target is replaced by a folder between reading and writing: the folder stays, the
  # result is not written, nothing is left over, the settings are saved.
  d=$(newcase swapped)
  "$okrun" "$d" 1.5 "rm '$d/JWC_TEMP.TXT' && mkdir '$d/JWC_TEMP.TXT'"; rc=$?
  if [ $rc -eq 0 ] && [ -d "$d/JWC_TEMP.TXT" ] && [ -z "$(ls -A "$d/JWC_TEMP.TXT")" ] &&
     [ "$(temps "$d")" -eq 0 ] && same "$d/Kelvo.dat" "$dat"; then
    pass "target replaced by a folder before OK: folder kept, no result"
  else fail "target replaced by a folder" "rc=$rc"; fi

  # The target is a symbolic link: written through it; the link stays a link.
  d=$(newcase link); mkdir -p "$work/link-real"; mv "$d/JWC_TEMP.TXT" "$work/link-real/"
  ln -s ../link-real/JWC_TEMP.TXT "$d/JWC_TEMP.TXT"
  "$okrun" "$d" 1.5; rc=$?
  if [ $rc -eq 0 ] && [ -L "$d/JWC_TEMP.TXT" ] && same "$work/link-real/JWC_TEMP.TXT" "$result" &&
     [ "$(temps "$d")" -eq 0 ] && [ "$(temps "$work/link-real")" -eq 0 ]; then
    pass "target is a symbolic link: written through, link kept"
  else fail "target is a symbolic link" "rc=$rc, link $( [ -L "$d/JWC_TEMP.TXT" ] && echo kept || echo replaced)"; fi

  # A file beside the target with the name an earlier process of the same id would have used
  # for its temporary file (run as process 1 in a new process namespace): it is not ours to
  # remove, and no reason to fail.
  if is_root && command -v unshare >/dev/null && unshare --pid --fork true 2>/dev/null; then
    d=$(newcase taken)
    echo "someone's" >"$d/JWC_TEMP.TXT.tmp1_0"
    unshare --pid --fork "$okrun" "$d" 1.5; rc=$?
    if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/JWC_TEMP.TXT.tmp1_0" $'someone\'s\n' &&
       [ "$(ls "$d" | wc -l)" -eq 3 ]; then pass "a name beside the target taken: result written, the file left alone"
    else fail "a name beside the target taken" "rc=$rc, $(ls "$d" | tr '\n' ' ')"; fi
  else
    skip "a name beside the target taken" "needs root and unshare to run as process 1"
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
      "$okrun" "$d" 1; rc=$?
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
      "$okrun" "$d" 1.5; rc=$?
      if [ $rc -eq 0 ] && [ ! -e "$d/JWC_TEMP.TXT" ] && [ "$(temps "$d")" -eq 0 ]; then
        pass "full disk, no room for the result: no result file, nothing left over"
      else fail "full disk, no room for the result" "rc=$rc, $(ls -l "$d" | tr '\n' ' ')"; fi
    else skip "full disk" "cannot mount a tmpfs here"; fi

    # A folder that takes no new file (no inode left), the files in it writable: in place.
    if new_mount no-inodes size=256k,nr_inodes=3; then
      d=$mnt
      printf '%s' "$input" >"$d/JWC_TEMP.TXT"
      printf '%s' "$olddat" >"$d/Kelvo.dat"
      "$okrun" "$d" 1.5; rc=$?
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
  as_user "$okrun" "$d" 1.5; rc=$?
  if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/Kelvo.dat" "$dat" &&
     [ "$(temps "$d")" -eq 0 ]; then pass "read-only folder, writable files: written in place"
  else fail "read-only folder" "rc=$rc"; fi
  chmod 755 "$d"

  # The target is read-only: neither replaced nor deleted, as if cancelled; settings saved.
  d=$(newcase ro-target)
  is_root && chown 65534:65534 "$d" "$d"/*
  chmod 444 "$d/JWC_TEMP.TXT"
  as_user "$okrun" "$d" 1.5; rc=$?
  if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$input" && same "$d/Kelvo.dat" "$dat" &&
     [ "$(temps "$d")" -eq 0 ]; then pass "read-only target: kept as the host wrote it"
  else fail "read-only target" "rc=$rc, $(ls -l "$d" | tr '\n' ' ')"; fi

  # The settings file cannot be written: it stays as it was; the result is written.
  d=$(newcase ro-dat)
  is_root && chown 65534:65534 "$d" "$d"/*
  chmod 444 "$d/Kelvo.dat"
  as_user "$okrun" "$d" 1.5; rc=$?
  if [ $rc -eq 0 ] && same "$d/JWC_TEMP.TXT" "$result" && same "$d/Kelvo.dat" "$olddat" &&
     [ "$(temps "$d")" -eq 0 ]; then pass "settings file not writable: kept, result written"
  else fail "settings file not writable" "rc=$rc, $(ls -l "$d" | tr '\n' ' ')"; fi

  # A settings file owned by someone else in a folder we may not write: kept, result written.
  d=$(newcase foreign-dat)
  is_root && chown 65534:65534 "$d" "$d/JWC_TEMP.TXT"
  if is_root; then chown 0:0 "$d/Kelvo.dat"; chmod 644 "$d/Kelvo.dat"; chmod 555 "$d"
    as_user "$okrun" "$d" 1.5; rc=$?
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
  "$okrun" "$d" 1.5 || { fail "kill test" "the reference run failed"; return; }
  t1=$(date +%s%N)
  local ms=$(((t1 - t0) / 1000000))
  want=$(sha256sum <"$d/JWC_TEMP.TXT")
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
      "$okrun" "$d" 1.5 &
      pid=$!
      sleep "$(awk -v m="${m:1}" 'BEGIN { printf "%.3f", m / 1000 }')"
    else
      # Inside the write: the write stalls once that many bytes are out; kill it there.
      "$okrun" "$d" 1.5 --stall-after "${m:1}" &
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
    # One more run removes what the killed one left.
    "$okrun" "$d" 1.5 || { bad=1; fail "kill at $m" "the next run failed"; }
    if [ "$(temps "$d")" -ne 0 ]; then bad=1; fail "kill at $m" "a temporary file is left after the next run"; fi
  done
  [ $bad -eq 0 ] && pass "${#moments[@]} kills ($mid inside the write, $ends after the move): original or result, never partial; next run cleans up"
  [ $mid -eq 5 ] || fail "kill test" "only $mid of 5 kills landed inside the write"
}

[ "$only" = kill ] || faults
kills
echo
if [ $failed -ne 0 ]; then echo "== fault tests: FAILED"; exit 1; fi
[ $skipped -gt 0 ] && echo "== fault tests passed, $skipped SKIPPED (see above)" || echo "== fault tests passed"
exit 0
