-- A copy of the sample changed where the help listing, the REST interface and the class listing
-- read, applied after the sample's own SQL: a help text, a functional area, a REST flag, an
-- access cell "I" (which the library reads as no access), and a new role column opsadmin.
UPDATE cli SET Help = 'Define a zone, or replace one' WHERE Command_Name = 'zone-define' AND Option = '';
UPDATE cli SET Functional_Area = 'Diagnostics' WHERE Command_Name = 'zone-list' AND Option = '';
UPDATE cli SET REST_Available = 'N' WHERE Command_Name = 'port-enable' AND Option = '';
UPDATE mof SET auditor = 'I' WHERE Class = 'ZoneDatabase' AND Property = '';
ALTER TABLE mof ADD COLUMN opsadmin TEXT NOT NULL DEFAULT 'O';
