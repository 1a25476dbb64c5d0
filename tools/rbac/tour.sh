#!/usr/bin/env bash
# The README's first command: on a fresh clone, installs what the machine lacks (Debian, as root),
# builds everything with the development preset, and asks the sample databases a few real
# questions through the rbac tool.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(cmake g++ make pkg-config libsqlite3-dev sqlite3 googletest libgtest-dev libgmock-dev
          libbenchmark-dev libnss-wrapper libuid-wrapper binutils libcli11-dev nlohmann-json3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]}" >&2
    echo "run this as root, or install them first: apt-get install ${missing[*]}" >&2
    exit 2
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

log=build/tour-build.log
mkdir -p build
echo "building the development preset (library, simulated platform, tool, sample databases, tests);"
echo "the build's output goes to $log"
if ! { cmake --preset dev && cmake --build --preset dev -j "$(nproc)"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "the build failed; see $log" >&2
  exit 2
fi

rbac=build/dev/rbac-sample
# ask TITLE ARGS...: shows the question, runs it, and says what the exit status means.
ask() {
  local title=$1
  shift
  printf "\n== %s\n$ %s %s\n" "$title" "$rbac" "$*"
  local status=0
  "$rbac" "$@" || status=$?
  case $status in
    0) echo "(exit status 0: yes)" ;;
    1) echo "(exit status 1: no)" ;;
    *) echo "(exit status $status: error)"; exit 2 ;;
  esac
}

cat <<TEXT

The tour asks the sample databases (data/sample) through $rbac, which runs the
rbac tool against them with the sample's roles as the system's groups; --role and
the other settings play the simulated switch platform (rbac help check lists them).
TEXT
ask "A permitted command: may a zone administrator add members to a zone?" \
  check --role zoneadmin zone-define --option --add-member
ask "A refused command and its reason: may an auditor define a zone?" \
  explain --role auditor zone-define
ask "What one cell change would let the auditor define a zone, and what else it would let it do" \
  explain --suggest --role auditor zone-define
ask "A context refusal: a fabric administrator in chassis context, on a switch with virtual fabrics" \
  check --role fabadmin --vf 1 --current-vf 255 zone-define
ask "The help listing a zone administrator sees for zoning" \
  commands --role zoneadmin --area Zoning
ask "Who may add members to a zone?" \
  who zone-define --option --add-member
ask "What every caller may run in zoning" \
  matrix --area Zoning
printf "\n== %s\n$ %s %s\n" "Release notes of a changed copy: what each role gained and lost" "$rbac" \
  "changelog build/dev/sample/root/etc/kestos/rbac build/dev/tests/tool/changed"
status=0
"$rbac" changelog build/dev/sample/root/etc/kestos/rbac build/dev/tests/tool/changed || status=$?
case $status in
  0) echo "(exit status 0: nothing changed)" ;;
  1) echo "(exit status 1: something changed)" ;;
  *) echo "(exit status $status: error)"; exit 2 ;;
esac
printf '\nMore: %s help, %s help SUBCOMMAND, and README.md.\n' "$rbac" "$rbac"
