#!/bin/sh
# completion_test.sh LAUNCHER COMPLETION_DIR MORE: the bash and zsh completion scripts, run against
# the sample through LAUNCHER, complete each line of the table below as it says; @MORE@ is MORE, a
# changed copy of the sample whose mof has the role column opsadmin.  Without zsh only
# bash is tested (the output says so).
set -u
launcher=$1
dir=$2
more=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/db-one"  # a file to complete the name of

# One case a line: what is typed (words split at blanks; a trailing blank starts an empty word,
# the one completed), a tab, the completions expected in order.  "FILES" expects file names:
# bash's own, and zsh's _files.
cases=$(cat <<'TABLE'
ch	changelog check
help ch	changelog check
check --ro	--role --role-id
check --role zonea	zoneadmin
check --role = zonea	zoneadmin
check --role =	root fabadmin switchadmin zoneadmin secadmin auditor netops storageops helpdesk
check --role 	root fabadmin switchadmin zoneadmin secadmin auditor netops storageops helpdesk
check zone-de	zone-define zone-default-access
check zone-define --option --add	--add-member
check zone-define --option --add-member --vf 	0 1
commands --area Zo	Zoning
class ZoneDatabase Tr	Transaction
matrix --area 7 help	helpdesk
perms --class ZoneDa	ZoneDatabase
lint --static db-	FILES
di	diff
diff --old-s	--old-static
diff --new-dynamic db-	FILES
test --ju	--junit
test db-	FILES
snmp ksPo	ksPortEntry
snmp ksPortEntry 	1 2 3 4 5 6 7
check zone-define --option 	--add-member --remove-member --rename a
check --static @MORE@/db --role ops	opsadmin
check --role ops	
nosuch x	
TABLE
)

# bash: COMP_WORDS and COMP_CWORD as bash sets them, then _rbac.
bash_reply() {
  (cd "$work" && bash -c '. "$1/rbac.bash"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _rbac
                           printf "%s\n" "${COMPREPLY[*]-}"' sh "$dir" "$@")
}

# zsh: words and CURRENT as zsh sets them; compadd and _files record what they are given.
zsh_reply() {
  (cd "$work" && zsh -fc 'dir=$1; shift; words=("$@"); CURRENT=$#; reply=()
                          compadd() { [[ $1 == -- ]] && shift; reply+=("$@"); }
                          _files() { reply+=(FILES); }
                          . "$dir/_rbac"; print -r -- "${reply[*]}"' zsh "$dir" "$@")
}

shells=bash
if command -v zsh >/dev/null 2>&1; then shells="bash zsh"; else echo "zsh is not installed: only bash is tested"; fi
failed=0
for shell in $shells; do
  while IFS='	' read -r line want; do
    # shellcheck disable=SC2086 # the typed line is split at blanks, as the shells split it
    line=$(printf '%s' "$line" | sed "s|@MORE@|$more|g")
    set -- "$launcher" $line
    case $line in *" ") set -- "$@" "" ;; esac
    [ "$shell" = bash ] && [ "$want" = FILES ] && want=db-one
    have=$("${shell}_reply" "$@")
    if [ "$have" = "$want" ]; then
      echo "ok: $shell: $line"
    else
      echo "FAILED: $shell: '$line': got '$have', expected '$want'"
      failed=1
    fi
  done <<EOF_CASES
$cases
EOF_CASES
done
exit $failed
