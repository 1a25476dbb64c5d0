-- Run after data/sample/dynamic.sql: odd values in the table the library reads.
INSERT INTO udrole VALUES ('Blank class ', ' LeadingBlank', 'TrailingBlank ', 'x12', 'O' || char(0) || 'M', '', CAST(x'80' AS TEXT));
DELETE FROM udrole WHERE rowid = 2;
