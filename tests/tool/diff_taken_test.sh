#!/bin/sh
# diff_taken_test.sh LAUNCHER MKDB SAMPLE_DIR OPS_GROUP: when both sides hold the same schema, dynamic file
# and groups, diff takes the new side's answers to a command whose rows and classes are unchanged
# from the old side instead of asking again.  For each change below, `diff` of the sample against
# the changed copy prints, in every format and with the same exit status, exactly what it prints
# when the copy's dynamic file differs from the sample's in its header bytes alone, which makes
# diff ask the new side in full; and the simulator sees fewer platform calls in the first run
# exactly where the answers can be taken ("taken"), as many where they cannot ("asked").
set -u
launcher=$1
mkdb=$2
sample=$3
ops_group=$4  # the sample's groups and opsadmin
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# Both sides hold a row under a capitalised name, which the library reads as zone-define's.
cat >"$tmp/base.sql" <<'SQL'
INSERT INTO cli SELECT 'Zone-Define', Option, MOF_Class, MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode,
  Remote_Domain_Execution, Analytics_Mode_Available, AD_Type, VF_Type, CONTEXT_Type, AG_Available, REST_Available,
  Standby_Available, Platform_Type, Version, Hidden, Functional_Area, Help
  FROM cli WHERE Command_Name = 'zone-define' AND Option = '';
SQL
mkdir "$tmp/old"
"$mkdb" "$tmp/old/db" "$sample/static.sql" "$tmp/base.sql" >/dev/null || exit 2
"$mkdb" "$tmp/old/dynamic" "$sample/dynamic.sql" >/dev/null || exit 2
# The same dynamic rows with other header bytes: nothing the library reads differs.
echo "PRAGMA user_version = 7;" >"$tmp/other_header.sql"
"$mkdb" "$tmp/other_dynamic" "$sample/dynamic.sql" "$tmp/other_header.sql" >/dev/null || exit 2
if cmp -s "$tmp/old/dynamic" "$tmp/other_dynamic"; then
  echo "FAILED: the second dynamic file has the same bytes"
  exit 1
fi
cp "$sample/group" "$tmp/group"
cp "$sample/group" "$tmp/group_copy"
sed 's/^zoneadmin:x:610:/zoneadmin:x:611:/' "$sample/group" >"$tmp/group_moved"

# run CASE SQL EXPECTED_LINE HOW [DIFF OPTIONS...]: in the formats of $formats, csv last.
formats="text json markdown csv"
run() {
  name=$1 sql=$2 line=$3 how=$4
  shift 4
  case_failed=0
  rm -rf "$tmp/new"
  mkdir "$tmp/new"
  printf '%s\n' "$sql" >"$tmp/case.sql"
  "$mkdb" "$tmp/new/db" "$sample/static.sql" "$tmp/base.sql" "$tmp/case.sql" >/dev/null || {
    echo "FAILED: $name: mkdb"
    failed=1
    return
  }
  for format in $formats; do
    for pass in same other; do
      dynamic="$tmp/old/dynamic"
      [ $pass = same ] || dynamic="$tmp/other_dynamic"
      cp "$dynamic" "$tmp/new/dynamic"
      : >"$tmp/calls.$pass"
      KESTOS_SIM_TRACE="$tmp/calls.$pass" "$launcher" diff --format $format "$@" "$tmp/old" "$tmp/new" \
        >"$tmp/raw.$pass" 2>"$tmp/err.$pass"
      echo $? >"$tmp/status.$pass"
      # The new dynamic file's hash is the one thing that differs.
      sed 's/[0-9a-f]\{64\}/@SHA256@/g' "$tmp/raw.$pass" >"$tmp/out.$pass"
    done
    if ! cmp -s "$tmp/out.same" "$tmp/out.other" || ! cmp -s "$tmp/err.same" "$tmp/err.other" ||
      ! cmp -s "$tmp/status.same" "$tmp/status.other"; then
      echo "FAILED: $name ($format): the answers taken differ from the answers asked:"
      diff "$tmp/out.other" "$tmp/out.same" | head -20
      diff "$tmp/err.other" "$tmp/err.same" | head -5
      failed=1; case_failed=1
    fi
    same=$(wc -l <"$tmp/calls.same")
    other=$(wc -l <"$tmp/calls.other")
    if [ "$how" = taken ] && [ "$same" -ge "$other" ]; then
      echo "FAILED: $name ($format): nothing was taken ($same platform calls, $other when asked in full)"
      failed=1; case_failed=1
    elif [ "$how" = asked ] && [ "$same" -ne "$other" ]; then
      echo "FAILED: $name ($format): $same platform calls, $other when asked in full"
      failed=1; case_failed=1
    fi
  done
  # The change itself is there (the text of the last pass, csv, is enough to find it).
  if ! grep -q -- "$line" "$tmp/out.same"; then
    echo "FAILED: $name: no line matching '$line' in:"
    cat "$tmp/out.same"
    failed=1; case_failed=1
  fi
  [ $case_failed -eq 0 ] && echo "ok: $name"
}

# A mof cell alone, "I" (no access): every command of the class changes for its role.
run mof_I_cell "UPDATE mof SET auditor = 'I' WHERE Class = 'ZoneDatabase' AND Property = 'Defined';" \
  "^answer,auditor,lost,command zone-list" taken
# Every format renders the one comparison; the other cases need not show that again.
formats="text csv"
# cli cells: an access mode, a context rule and an access-gateway flag.
run cli_cells "UPDATE cli SET Requested_Access_Mode = 'M' WHERE Command_Name = 'zone-list' AND Option = '';
UPDATE cli SET CONTEXT_Type = 'CHASSIS_CONTEXT' WHERE Command_Name = 'zone-define' AND Option = '--rename';
UPDATE cli SET AG_Available = 'Y' WHERE Command_Name = 'port-enable';" \
  "^rule,rules,changed,command zone-define --rename context" taken
# zone-define's row changed: the unchanged Zone-Define, which reads it, is asked again.
run capitalised "UPDATE cli SET Requested_Access_Mode = 'O' WHERE Command_Name = 'zone-define' AND Option = '';" \
  "^answer,auditor,gained,command Zone-Define," taken
# Rows removed and added.
run rows "DELETE FROM cli WHERE Command_Name = 'zone-define' AND Option = 'a';
INSERT INTO cli SELECT 'zone-spare', Option, MOF_Class, 'Effective', Requested_Access_Mode, RBAC_Privileged_Mode,
  Remote_Domain_Execution, Analytics_Mode_Available, AD_Type, VF_Type, CONTEXT_Type, AG_Available, REST_Available,
  Standby_Available, Platform_Type, Version, Hidden, Functional_Area, Help
  FROM cli WHERE Command_Name = 'zone-define' AND Option = '';" \
  "^row,cli,added,command zone-spare" taken
# A mof row added under a class, which the class's commands join on.
run mof_row "INSERT INTO mof VALUES ('ZoneDatabase', 'Spare', 'OM', 'OM', 'N', 'OM', 'N', 'N');
UPDATE cli SET MOF_Property = 'Spare' WHERE Command_Name = 'zone-define' AND Option = '--rename';" \
  "^answer,netops,gained,command zone-define --rename" taken
# The snmp table emptied: every SNMP answer changes, no command question reads the table, so every
# command's answers are taken, and must be what asking gives.
run snmp_table "DELETE FROM snmp;" "^answer,root,lost,SNMP read ksAdminDomains 1" taken
# Everything but three commands' rows and their classes' mof rows changed: access modes,
# privilege, access-gateway flags and contexts of every other command, every other mof row's
# cells, the snmp table.  The three are taken; asked in full they must answer the same, which holds
# only while their questions read nothing but their own rows and classes.
keep="'zone-define', 'config-backup', 'audit-filter'"
run all_else_changed "UPDATE cli SET Requested_Access_Mode = CASE Requested_Access_Mode WHEN 'O' THEN 'M' ELSE 'O' END,
  RBAC_Privileged_Mode = CASE RBAC_Privileged_Mode WHEN 'Y' THEN 'N' ELSE 'Y' END,
  AG_Available = CASE AG_Available WHEN 'Y' THEN 'N' ELSE 'Y' END, CONTEXT_Type = 'CHASSIS_CONTEXT',
  Remote_Domain_Execution = CASE Remote_Domain_Execution WHEN 'Y' THEN 'N' ELSE 'Y' END
  WHERE Command_Name NOT IN ($keep);
UPDATE mof SET Root = 'I', fabadmin = 'OM', auditor = 'OM', zoneadmin = 'O'
  WHERE (Class, Property) NOT IN (SELECT MOF_Class, MOF_Property FROM cli WHERE Command_Name IN ($keep));
DELETE FROM snmp;" "^row,snmp,removed" taken
# A role column added: the schemas differ, so nothing is taken.
run role_column "ALTER TABLE mof ADD COLUMN opsadmin TEXT NOT NULL DEFAULT 'O';" \
  "^role,roles,added,opsadmin" asked --new-group "$ops_group"
# A group file for each side, the same groups in both: taken.
run groups_alike "UPDATE mof SET zoneadmin = 'O' WHERE Class = 'ZoneDatabase' AND Property = 'Defined';" \
  "^answer,zoneadmin,lost,command zone-define" taken --old-group "$tmp/group" --new-group "$tmp/group_copy"
# A group file for each side, a role's group id moved: asked.
run groups_differ "UPDATE mof SET zoneadmin = 'O' WHERE Class = 'ZoneDatabase' AND Property = 'Defined';" \
  "^answer,zoneadmin,lost,command zone-define" asked --old-group "$tmp/group" --new-group "$tmp/group_moved"
exit $failed
