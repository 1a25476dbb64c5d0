#!/bin/sh
# report_browser_test.sh LAUNCHER TOOL WORKDIR SAMPLE CHANGED HOSTILE HOSTILE_GROUP
#
# rbac report --html, looked at in headless Chromium.  Three pages: the sample (LAUNCHER's
# databases), the CHANGED copy against the sample, and the HOSTILE copy with HOSTILE_GROUP (a
# script as a help text and as a role's name, an image as a functional area) asked through TOOL.
# The page's own script, given #test-click=AREA/ROLE, clicks that heat-map cell and lists what
# the browser then shows; this test reads that list from the DOM Chromium dumps.  Screenshots go
# to WORKDIR/report.png, report-changes.png and report-hostile.png.
#
# Without Chromium the page is checked as a file only, and the test is skipped (status 77); under
# CI (CI=true) a missing Chromium is a failure.
set -u
launcher=$1
tool=$2
work=$3
sample=$4
changed=$5
hostile=$6
hostile_group=$7
dir=$work/report-browser
rm -rf "$dir"
mkdir -p "$dir"
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# ---- The page as a file ----------------------------------------------------------------------
"$launcher" report --html "$dir/sample.html" >"$dir/out" 2>"$dir/err" || fail "report of the sample: status $?: $(cat "$dir/err")"
grep -qx "report written to $dir/sample.html" "$dir/out" || fail "report of the sample: $(cat "$dir/out")"
"$launcher" report --html "$dir/changes.html" --static "$changed/db" --dynamic "$changed/dynamic" \
  --old-static "$sample/db" --old-dynamic "$sample/dynamic" >/dev/null 2>"$dir/err" ||
  fail "report of the changes: status $?: $(cat "$dir/err")"
"$tool" report --html "$dir/hostile.html" --static "$hostile/db" --dynamic "$hostile/dynamic" \
  --group "$hostile_group" >/dev/null 2>"$dir/err" || fail "report of the hostile copy: status $?: $(cat "$dir/err")"

# Every database text is escaped: the page's one script element is its own, and no image exists.
h=$dir/hostile.html
[ "$(grep -o '<script' "$h" | wc -l)" -eq 1 ] || fail "the hostile page has a script element besides its own"
grep -q '<img' "$h" && fail "the hostile page has an image element"
grep -q '&lt;script&gt;alert(&quot;role&quot;)&lt;/script&gt;</th>' "$h" || fail "the role's name is not shown escaped"
grep -q '<td>&lt;script&gt;document.title=&quot;injected&quot;&lt;/script&gt;</td>' "$h" ||
  fail "the help text is not shown escaped"
grep -q 'area-name</td><td>[^<]*&lt;img src=x onerror=' "$h" || fail "lint's finding on the area is not shown escaped"
replacement=$(printf '\357\277\275')  # U+FFFD in UTF-8
grep -q "<td>List zones $replacement and\\\\x1b\\[2J more</td>" "$h" ||
  fail "the help text with a byte that is not UTF-8 and an escape character is not shown replaced and escaped"
# Self-contained: nothing is loaded from anywhere, and the policy says so.
grep -Eq '(src|href)=' "$dir/sample.html" && fail "the page refers to another file"
grep -q "Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-" "$dir/sample.html" ||
  fail "the page has no strict Content-Security-Policy"

# Usage errors, and the page written whole: a symbolic link at FILE is replaced, its target kept.
"$launcher" report >/dev/null 2>"$dir/err"
[ $? -eq 2 ] && grep -q -- '--html FILE is missing' "$dir/err" || fail "report without --html: $(cat "$dir/err")"
"$launcher" report --html "$dir/x.html" --old-static "$sample/db" >/dev/null 2>"$dir/err"
[ $? -eq 2 ] && grep -q 'give both --old-static and --old-dynamic' "$dir/err" ||
  fail "report with --old-static alone: $(cat "$dir/err")"
[ -e "$dir/x.html" ] && fail "a refused report wrote its page"
echo target >"$dir/target"
ln -s "$dir/target" "$dir/link.html"
"$launcher" report --html "$dir/link.html" >/dev/null 2>&1 || fail "report over a symbolic link: status $?"
[ -f "$dir/link.html" ] && [ ! -L "$dir/link.html" ] || fail "the symbolic link at FILE was not replaced by the page"
[ "$(cat "$dir/target")" = target ] || fail "the symbolic link's target was written"
"$launcher" report --html /nonexistent/dir/page.html >/dev/null 2>"$dir/err"
[ $? -eq 2 ] || fail "report into a missing directory did not fail"

# ---- The page in a browser -------------------------------------------------------------------
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  if [ "${CI:-}" = true ]; then
    echo "FAILED: chromium is not installed, and CI runs the report's browser test (.ci/run installs it)"
    exit 1
  fi
  [ $failed -eq 0 ] || exit 1
  echo "SKIPPED: chromium is not installed (Debian package chromium): the page was checked as a file only"
  exit 77
fi

# A private profile under the build tree; the sandbox is given up only where Chromium refuses it,
# as root.
profile=$dir/profile
mkdir -p "$profile"
set -- --headless --disable-gpu --no-first-run --no-default-browser-check --disable-extensions \
  --user-data-dir="$profile" --window-size=1400,1300
[ "$(id -u)" -eq 0 ] && set -- "$@" --no-sandbox
browse() {
  HOME=$profile XDG_CONFIG_HOME=$profile XDG_CACHE_HOME=$profile "$browser" "$@" 2>>"$dir/chromium.log"
}

# dom PAGE FRAGMENT NAME: the DOM after the page's script clicked the cell FRAGMENT names, one
# element a line in NAME.
dom() {
  page=$1 fragment=$2 name=$3
  shift 3
  browse "$@" --dump-dom "file://$dir/$page#test-click=$fragment" >"$dir/$name.dom" ||
    fail "chromium could not load $page (see $dir/chromium.log)"
  sed 's/<li /\n<li /g; s/<tr /\n<tr /g; s/<\/ul>/\n/g' "$dir/$name.dom" >"$dir/$name.lines"
}
# shown NAME CHECK VALUE: the test list holds CHECK=VALUE.
shown() {
  grep -qxF "<li data-check=\"$2\">$2=$3</li>" "$dir/$1.lines" ||
    fail "$1: no $2=$3 in what the browser shows: $(grep -o "data-check=\"$2\">[^<]*" "$dir/$1.lines" | head -3)"
}
# commands NAME COMMAND...: the rows laid out on the page are exactly these commands, in order.
commands() {
  name=$1
  shift
  want=$(printf '%s\n' "$@")
  got=$(sed -n 's/^<li data-check="shown">shown=\(.*\)<\/li>$/\1/p' "$dir/$name.lines")
  [ "$got" = "$want" ] || fail "$name: the commands shown are
$got
not
$want"
}
screenshot() {
  page=$1 fragment=$2 png=$work/$3
  shift 3
  rm -f "$png"
  browse "$@" --screenshot="$png" "file://$dir/$page#test-click=$fragment" >/dev/null ||
    fail "chromium could not take $png"
  [ "$(dd if="$png" bs=1 skip=1 count=3 2>/dev/null)" = PNG ] || fail "$png is no PNG image"
}

# The sample: 11 areas by 10 callers; zoneadmin may run all 16 Zoning commands, zone-export with
# privilege, so the cell is the darkest shade of the privileged colour.
dom sample.html 'Zoning/zoneadmin' sample "$@"
shown sample cells 110
shown sample found true
shown sample class 'cell priv h4'
shown sample colour 'rgb(191, 135, 0)'
shown sample label 'yes* 16/16'
shown sample pressed true
shown sample shown-count 16
commands sample zone-define zone-remove zone-list alias-define alias-remove alias-list zoneplan-create \
  zoneplan-activate zoneplan-deactivate zoneplan-list zone-commit zone-default-access peerzone-define \
  zone-verify zone-export zone-stats
grep -q '<tr class="a-yes-with-privilege" data-command="zone-export"><td class="mono">zone-export</td><td class="answer">yes-with-privilege</td><td class="mono" title="[^"]*">cell-grants</td>' \
  "$dir/sample.lines" || fail "sample: zone-export is not shown as yes-with-privilege, cell-grants"
# A cell no role or area names opens nothing: no command is laid out before a click.
dom sample.html 'Nowhere/nobody' unclicked "$@"
shown unclicked found false
shown unclicked shown-count 0
# A role without a command of its area: helpdesk runs none of Licensing.
dom sample.html 'Licensing/helpdesk' none "$@"
shown none class 'cell no h0'
shown none label 'no 0/8'
screenshot sample.html 'Zoning/zoneadmin' report.png "$@"

# The changed copy: zoneadmin lost adomain-select, 12 of 19 SwitchConfig commands become 11.
dom changes.html 'SwitchConfig/zoneadmin' changes "$@"
shown changes class 'cell priv h2 changed'
shown changes label 'yes* 11/19'
grep -q '^<tr class="a-no changed" data-command="adomain-select">.*<div class="change-lost">command adomain-select: yes (cell-grants) → no (cell-refuses)</div>' \
  "$dir/changes.lines" || fail "changes: adomain-select is not shown as lost"
[ "$(grep -o 'class="cell [^"]*changed' "$dir/changes.lines" | wc -l)" -eq 1 ] || fail "changes: more than one cell marked changed"
grep -q '<table id="diff">' "$dir/changes.lines" || fail "changes: no table of changes"
screenshot changes.html 'SwitchConfig/zoneadmin' report-changes.png "$@"

# The hostile copy: the script-named role's cell is found by its name as text; nothing ran.
role='%3Cscript%3Ealert(%22role%22)%3C%2Fscript%3E'
dom hostile.html "Zoning/$role" hostile "$@"
shown hostile cells 120
shown hostile found true
shown hostile scripts 1
shown hostile images 0
shown hostile title 'Permission databases: rights, lint'
grep -q 'data-command="zone-define">.*<td>&lt;script&gt;document.title="injected"&lt;/script&gt;</td>' \
  "$dir/hostile.lines" || fail "hostile: the help text is not shown as text"
screenshot hostile.html "Zoning/$role" report-hostile.png "$@"

[ $failed -eq 0 ] && echo "ok: the heat map, a click on a cell, the changes and the escaping as Chromium shows them"
exit $failed
