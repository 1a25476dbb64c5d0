-- Run after data/sample/static.sql: values and objects the text form must carry exactly.  The
-- rows of cli and mof are read by the library (so `rbac diff` compares them); the other tables
-- hold every storage class, the ROWIDs at both ends of the range, and names that need quoting.
PRAGMA user_version = 7;
PRAGMA application_id = -1234;

INSERT INTO mof VALUES
  (' LeadingBlank', 'TrailingBlank ', 'O' || char(0) || 'M', 'OM', CAST(x'ff4f' AS TEXT), 'O	M', 'O
M', 'say "OM" \ done');
INSERT INTO mof VALUES ('Bidi' || char(0x202E) || 'txeT', char(0x2028), char(0x85), 'é', '日本', CAST(x'c0af' AS TEXT),
                        CAST(x'eda080' AS TEXT), '');
DELETE FROM mof WHERE rowid = 3;

INSERT INTO snmp VALUES ('ksOdd', ' 42 ', 'DiagDebug', '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'AD0Only'),
                        ('ksOdd', 'x12', 'DiagDebug', '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'AD0Only'),
                        ('ksOdd', 3.5, 'DiagDebug', '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'AD0Only');

CREATE TABLE "odd ""values"""   -- a comment inside the statement   
  (i INTEGER, r REAL, t TEXT, b BLOB, n NUMERIC, "no type", "rowid");
INSERT INTO "odd ""values""" (_rowid_, i, r, t, b, n, "no type", "rowid") VALUES
  (-9223372036854775808, 9223372036854775807, 1e308, '', x'', NULL, 0.1, 'shadows'),
  (9223372036854775807, -9223372036854775808, 9e999, ' 42 ', x'00ff10', '12', -9e999, NULL),
  (0, NULL, -0.5, char(0) || char(0), zeroblob(3), 1.0, '007', 'x'),
  (5, 'text in integer', 5, 5, 5, 'n', 2.5e-300, x'c0');
CREATE INDEX "odd index" ON "odd ""values""" (lower(t), i)
  WHERE i IS NOT NULL;

CREATE TABLE keyed (k TEXT PRIMARY KEY, v) WITHOUT ROWID;
INSERT INTO keyed VALUES ('b', 1), ('a', NULL), ('', x'ff');

CREATE TABLE aliased (id INTEGER PRIMARY KEY, v TEXT UNIQUE);
INSERT INTO aliased VALUES (10, 'ten'), (-3, 'minus three'), (7, NULL);
