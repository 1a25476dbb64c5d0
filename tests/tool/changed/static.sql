-- The changed copy of the sample that rbac diff is tested against, applied after the sample's own
-- SQL.  zoneadmin loses adomain-select (its one cli row names SwAdminDomain/Select, which no SNMP
-- object names); zone-define without option may now run in chassis context too.
UPDATE mof SET zoneadmin = 'N' WHERE Class = 'SwAdminDomain' AND Property = 'Select';
UPDATE cli SET CONTEXT_Type = 'PERMIT_BOTH_CONTEXT' WHERE Command_Name = 'zone-define' AND Option = '';
