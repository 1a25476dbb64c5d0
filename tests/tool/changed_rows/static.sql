-- A copy of the sample with a row of each kind of change, applied after the sample's own SQL, for
-- rbac test --changed-from: fw-status --watch removed, fw-status --brief added, fw-version changed.
-- The cli table is then refilled in ROWID order, so every row after the removed one has a new
-- ROWID: rows are compared by what they are about, not by where they stand.
DELETE FROM cli WHERE Command_Name = 'fw-status' AND Option = '--watch';
INSERT INTO cli VALUES
  ('fw-status', '--brief', 'FwSession', '', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Show the status in one line');
UPDATE cli SET Requested_Access_Mode = 'OM' WHERE Command_Name = 'fw-version' AND Option = '';
CREATE TEMP TABLE cli_in_order AS SELECT * FROM cli ORDER BY ROWID;
DELETE FROM cli;
INSERT INTO cli SELECT * FROM cli_in_order ORDER BY ROWID;
DROP TABLE cli_in_order;
