# Shared by the scripts beside it; sourced, not run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# packages_of SECTION...: the packages that packages.txt lists under these sections.
packages_of() {
  awk -v wanted=" $* " '
    /^\[/ { on = index(wanted, " " substr($0, 2, length($0) - 2) " "); next }
    on && /^[a-z]/' "$root/scripts/packages.txt"
}

# install_missing SECTION...: the package manager's output goes to build/install.log, and is shown only if the
# install fails.
install_missing() {
  local package missing=() as_root=() log="$root/build/install.log"
  for package in $(packages_of "$@"); do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if ((EUID != 0)); then
    as_root=(sudo)
    sudo -v  # Asks for the password here, not inside the log.
  fi
  mkdir -p "$root/build"
  echo "Installing ${#missing[@]} packages; the log is in build/install.log."
  if ! { "${as_root[@]}" apt-get update &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"; } \
    >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    echo "Installing ${missing[*]} failed; the log above is build/install.log." >&2
    return 1
  fi
}

# build PRESET [TARGET]
build() {
  (cd "$root" && cmake --preset "$1" --log-level=WARNING && cmake --build --preset "$1" --target "${2:-all}")
}
