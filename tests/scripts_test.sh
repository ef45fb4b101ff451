#!/usr/bin/env bash
# The install step of the scripts, with a package manager that only pretends.   usage: scripts_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

# A copy of the scripts, so that the log lands in the copy's build folder.
mkdir -p "$work/root/scripts" "$work/bin"
cp "$here/../scripts/common.sh" "$here/../scripts/packages.txt" "$work/root/scripts/"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
echo not-installed
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
for i in $(seq 500); do echo "Unpacking package-$i ..."; done
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
[ "$1" != install ] || [ -z "${PRETEND_FAILURE:-}" ] || { echo "E: Unable to locate package $PRETEND_FAILURE" >&2; exit 100; }
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/bin/sh
[ "$1" = -v ] || exec "$@"
FAKE
chmod +x "$work/bin"/*

# install_outcome FAILURE: prints what the terminal showed, then the status.
install_outcome() {
  (
    export PATH="$work/bin:$PATH" PRETEND_FAILURE=$1
    source "$work/root/scripts/common.sh"
    install_missing build run test
  ) >"$work/shown" 2>&1 && echo 0 || echo $?
}

# A quiet install shows one line and keeps the package manager's output in the log.
status=$(install_outcome "")
((status == 0)) || fail "a sound install ended with $status: $(<"$work/shown")"
(($(wc -l <"$work/shown") == 1)) || fail "a sound install showed $(wc -l <"$work/shown") lines: $(head -5 "$work/shown")"
grep -q '^Installing [0-9]* packages; the log is in build/install.log\.$' "$work/shown" || fail "shown: $(<"$work/shown")"
grep -q 'Unpacking package-500' "$work/root/build/install.log" || fail "the log lacks the package manager's output"

# A failed install shows the log, and fails.
status=$(install_outcome libnothing-dev)
((status != 0)) || fail "a failed install succeeded"
grep -q 'E: Unable to locate package libnothing-dev' "$work/shown" || fail "a failed install hid its log: $(<"$work/shown")"
grep -q 'failed; the log above is build/install.log' "$work/shown" || fail "shown: $(tail -3 "$work/shown")"
echo "scripts: the install step passed"
