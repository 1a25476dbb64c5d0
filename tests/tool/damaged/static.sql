-- Damage to the sample static database: one or more rows for every kind of problem rbac lint
-- reports.  Run after data/sample/static.sql; ROWIDs are the sample's.

-- cli rebuilt without its NOT NULL constraints (so a NULL can be written) and without its index.
CREATE TABLE cli_copy AS SELECT * FROM cli ORDER BY rowid;
DROP TABLE cli;
ALTER TABLE cli_copy RENAME TO cli;

UPDATE cli SET Hidden = 'yes' WHERE rowid = 1;                            -- flag-value
UPDATE cli SET AD_Type = 'allowed' WHERE rowid = 9;                       -- ad-name
UPDATE cli SET Command_Name = 'selftest-run', Option = '--report-last'
  WHERE rowid = 12;                                                       -- command-split
UPDATE cli SET VF_Type = 'ALL_SWITCH' WHERE rowid = 13;                   -- switch-name
UPDATE cli SET CONTEXT_Type = 'vf_context' WHERE rowid = 14;              -- context-name
UPDATE cli SET Requested_Access_Mode = 'MO' WHERE rowid = 15;             -- access-cell
UPDATE cli SET Help = NULL WHERE rowid = 16;                              -- null-text
UPDATE cli SET MOF_Property = 'Typo' WHERE rowid = 19;                    -- no-mof-row, udrole-no-row
UPDATE cli SET Functional_Area = 'Zonning' WHERE rowid = 20;              -- area-name
UPDATE cli SET Command_Name = 'Zone-List' WHERE Command_Name = 'zone-list';  -- command-name
UPDATE cli SET Option = '--all' WHERE rowid = 86;                         -- option-without-base
DELETE FROM cli WHERE rowid = 300;                                        -- rowid-gap

ALTER TABLE mof ADD COLUMN operator TEXT NOT NULL DEFAULT 'O';            -- mof-role-no-group
UPDATE mof SET zoneadmin = 'om' WHERE rowid = 3;                          -- access-cell
DROP INDEX mof_class_property;
CREATE INDEX mof_lookup ON mof (Class, Property);
INSERT INTO mof SELECT * FROM mof WHERE rowid = 5;                        -- duplicate-row

INSERT INTO snmp VALUES ('ksPortEntry', '', 'PortState', '', 'VF_CONTEXT', 'PortMember', 'PortMember');  -- snmp-order
