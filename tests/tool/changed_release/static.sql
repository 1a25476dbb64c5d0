-- A copy of the sample changed as a firmware release might change it, applied after the sample's
-- own SQL, for the release notes: a new command zone-archive run with privilege, a row that now
-- raises the process, and the auditor's access to the effective zone database gone.
INSERT INTO cli SELECT 'zone-archive', '', 'ZoneDatabase', 'Effective', 'O', 'Y', Remote_Domain_Execution,
  Analytics_Mode_Available, AD_Type, VF_Type, CONTEXT_Type, AG_Available, REST_Available, Standby_Available,
  Platform_Type, Version, Hidden, Functional_Area, 'Archive the effective zone database'
  FROM cli WHERE Command_Name = 'zone-define' AND Option = '';
UPDATE cli SET RBAC_Privileged_Mode = 'Y' WHERE Command_Name = 'zone-define' AND Option = '--rename';
UPDATE mof SET auditor = 'N' WHERE Class = 'ZoneDatabase' AND Property = 'Effective';
