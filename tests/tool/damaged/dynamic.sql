-- Damage to the sample dynamic database; run after data/sample/dynamic.sql.
ALTER TABLE udrole RENAME COLUMN Class_Name TO Label;                     -- layout
ALTER TABLE udrole ADD COLUMN Role9 TEXT NOT NULL DEFAULT 'O';            -- udrole-role-no-group
UPDATE udrole SET Role2 = 'R' WHERE rowid = 20;                           -- access-cell
DELETE FROM udrole WHERE Class = 'ZoneAlias' AND Property = 'Member';     -- udrole-no-row
