-- Sample static permission database: invented commands, classes and roles for trying the library
-- and the rbac tool.  The build turns this file into the static database (the library reads it at
-- /etc/kestos/rbac/db; development builds relocate that path under the build tree).
--
-- Built-in roles (columns of mof):  Root (group root, 0), fabadmin (600), switchadmin (605),
--   zoneadmin (610), secadmin (620), auditor (700).  See group in this folder.
-- Access cells: "N" none, "O" read, "M" write, "OM" both.  A cell grants every requested text it
--   contains, so "OM" grants "O", "M" and "OM".
--
-- Keep the rows of one command together and in ROWID order, starting at 1 without gaps: the help
-- listing walks cli by ROWID.  Run `rbac lint` after every change.

BEGIN;

-- One row per class (empty Property) and per property.  The columns after Property are the
-- built-in roles, named exactly as the platform reports them; Root is the root role's column.
CREATE TABLE mof (
  Class       TEXT NOT NULL,
  Property    TEXT NOT NULL,
  Root        TEXT NOT NULL,
  fabadmin    TEXT NOT NULL,
  switchadmin TEXT NOT NULL,
  zoneadmin   TEXT NOT NULL,
  secadmin    TEXT NOT NULL,
  auditor     TEXT NOT NULL
);
CREATE UNIQUE INDEX mof_class_property ON mof (Class, Property);

-- Diagnostics
INSERT INTO mof VALUES
  ('DiagSelfTest',    '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagSelfTest',    'Run',       'OM', 'OM', 'OM', 'N', 'N', 'N'),
  ('DiagSelfTest',    'Report',    'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagSelfTest',    'Post',      'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagLoopback',    '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagLoopback',    'Pattern',   'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagLoopback',    'Cable',     'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagTrace',       '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagTrace',       'Capture',   'OM', 'OM', 'OM', 'N', 'N', 'N'),
  ('DiagTrace',       'Route',     'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagSupportData', '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagSupportData', 'Collect',   'OM', 'OM', 'OM', 'N', 'O', 'N'),
  ('DiagSupportData', 'CoreFiles', 'OM', 'OM', 'M',  'N', 'N', 'O'),
  ('DiagSensor',      '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('DiagDebug',       '',          'OM', 'N',  'N',  'N', 'N', 'N');

-- Zoning
INSERT INTO mof VALUES
  ('ZoneDatabase',      '',            'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZoneDatabase',      'Defined',     'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZoneDatabase',      'Effective',   'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZoneDatabase',      'Transaction', 'OM', 'OM', 'N', 'OM', 'N', 'O'),
  ('ZoneAlias',         '',            'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZoneAlias',         'Member',      'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZonePlan',          '',            'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZonePlan',          'Activation',  'OM', 'OM', 'N', 'OM', 'N', 'O'),
  ('ZoneDefaultAccess', '',            'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZonePeer',          '',            'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZonePeer',          'Principal',   'OM', 'OM', 'O', 'OM', 'O', 'O'),
  ('ZoneExport',        '',            'OM', 'OM', 'N', 'OM', 'N', 'N');

-- Security
INSERT INTO mof VALUES
  ('SecPolicy',      '',               'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecPolicy',      'Active',         'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecPolicy',      'Defined',        'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecPolicy',      'Banner',         'OM', 'OM', 'O', 'O', 'OM', 'O'),
  ('SecCertificate', '',               'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecCertificate', 'PrivateKey',     'OM', 'M',  'N', 'N', 'M',  'N'),
  ('SecCertificate', 'Request',        'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecCrypto',      '',               'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecCrypto',      'Fips',           'OM', 'O',  'N', 'N', 'OM', 'O'),
  ('SecCrypto',      'Ciphers',        'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecAuthServer',  '',               'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecAuthServer',  'Order',          'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecSsh',         '',               'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecSsh',         'HostKey',        'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecSsh',         'AuthorizedKeys', 'OM', 'OM', 'M', 'N', 'OM', 'O'),
  ('SecSecret',      '',               'OM', 'OM', 'N', 'N', 'OM', 'N'),
  ('SecIpFilter',    '',               'OM', 'OM', 'O', 'N', 'OM', 'O'),
  ('SecIpFilter',    'Rule',           'OM', 'OM', 'O', 'N', 'OM', 'O');

-- FabricRouting
INSERT INTO mof VALUES
  ('FrRoute',      '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrRoute',      'Static',    'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrDomain',     '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrDomain',     'Insistent', 'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrTrunk',      '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrTrunk',      'Members',   'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrPathPolicy', '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrEdge',       '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrEdge',       'Import',    'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrEdge',       'Export',    'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrBackbone',   '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrDirectory',  '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrFabric',     '',          'OM', 'OM', 'OM', 'O', 'O', 'O'),
  ('FrFabric',     'Rebuild',   'OM', 'OM', 'M',  'N', 'N', 'N');

-- PortConfig
INSERT INTO mof VALUES
  ('PortState',  '',           'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortState',  'Persistent', 'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortSpeed',  '',           'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortSpeed',  'Fec',        'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortSpeed',  'Qos',        'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortLabel',  '',           'OM', 'OM', 'OM', 'OM', 'O', 'O'),
  ('PortBuffer', '',           'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortMirror', '',           'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortNpiv',   '',           'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortNpiv',   'Logins',     'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortStats',  '',           'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('PortStats',  'Reset',      'OM', 'OM', 'M',  'N',  'N', 'N');

-- SwitchConfig
INSERT INTO mof VALUES
  ('SwIdentity',      '',         'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwIdentity',      'Name',     'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwIdentity',      'State',    'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwClock',         '',         'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwClock',         'TimeZone', 'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwClock',         'Ntp',      'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwNetwork',       '',         'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwNetwork',       'Dns',      'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwChassis',       '',         'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwChassis',       'Power',    'OM', 'OM', 'N',  'N',  'N', 'O'),
  ('SwLogicalSwitch', '',         'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwLogicalSwitch', 'Ports',    'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwAdminDomain',   '',         'OM', 'OM', 'O',  'OM', 'O', 'O'),
  ('SwAdminDomain',   'Select',   'OM', 'OM', 'O',  'OM', 'O', 'O'),
  ('SwConfigFile',    '',         'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwConfigFile',    'Transfer', 'OM', 'OM', 'OM', 'N',  'N', 'N'),
  ('SwAccessGateway', '',         'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwAccessGateway', 'Mapping',  'OM', 'OM', 'OM', 'O',  'O', 'O'),
  ('SwFeature',       '',         'OM', 'OM', 'OM', 'O',  'O', 'O');

-- Licensing
INSERT INTO mof VALUES
  ('LicKey',      '',      'OM', 'OM', 'O', 'O', 'O', 'O'),
  ('LicKey',      'Trial', 'OM', 'OM', 'O', 'O', 'O', 'O'),
  ('LicPortPool', '',      'OM', 'OM', 'O', 'O', 'O', 'O');

-- Logging
INSERT INTO mof VALUES
  ('LogSyslog', '',          'OM', 'OM', 'OM', 'O', 'OM', 'O'),
  ('LogAudit',  '',          'OM', 'O',  'O',  'O', 'OM', 'O'),
  ('LogAudit',  'Filter',    'OM', 'O',  'O',  'N', 'OM', 'O'),
  ('LogEvent',  '',          'OM', 'OM', 'OM', 'O', 'OM', 'O'),
  ('LogEvent',  'Clear',     'OM', 'OM', 'M',  'N', 'M',  'N'),
  ('LogEvent',  'Severity',  'OM', 'OM', 'OM', 'O', 'OM', 'O'),
  ('LogEvent',  'Retention', 'OM', 'OM', 'OM', 'O', 'OM', 'O'),
  ('LogTrace',  '',          'OM', 'OM', 'OM', 'O', 'OM', 'O'),
  ('LogTrace',  'Console',   'OM', 'OM', 'OM', 'O', 'OM', 'O');

-- Monitoring
INSERT INTO mof VALUES
  ('MonThreshold',   '',           'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonThreshold',   'Policy',     'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonPerformance', '',           'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonPerformance', 'Reset',      'OM', 'OM', 'M',  'N', 'N',  'N'),
  ('MonPerformance', 'Latency',    'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonFlow',        '',           'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonFlow',        'Stats',      'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonHealth',      '',           'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonHealth',      'Policy',     'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonHealth',      'Alert',      'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonSnmp',        '',           'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonSnmp',        'Community',  'OM', 'OM', 'OM', 'N', 'OM', 'N'),
  ('MonSnmp',        'TrapTarget', 'OM', 'OM', 'OM', 'O', 'O',  'O'),
  ('MonSnmp',        'User',       'OM', 'OM', 'N',  'N', 'OM', 'N');

-- Firmware
INSERT INTO mof VALUES
  ('FwImage',   '',         'OM', 'OM', 'O', 'N', 'O', 'O'),
  ('FwImage',   'Install',  'OM', 'OM', 'N', 'N', 'N', 'N'),
  ('FwSession', '',         'OM', 'OM', 'O', 'N', 'O', 'O'),
  ('FwSession', 'Commit',   'OM', 'OM', 'N', 'N', 'N', 'N'),
  ('FwHa',      '',         'OM', 'OM', 'O', 'N', 'O', 'O'),
  ('FwHa',      'Failover', 'OM', 'OM', 'N', 'N', 'N', 'N'),
  ('FwBoot',    '',         'OM', 'OM', 'O', 'N', 'O', 'O'),
  ('FwBoot',    'Params',   'OM', 'N',  'N', 'N', 'N', 'N');

-- Accounts
INSERT INTO mof VALUES
  ('AcctUser',     '',       'OM', 'OM', 'N', 'N', 'OM', 'O'),
  ('AcctUser',     'Lock',   'OM', 'OM', 'N', 'N', 'OM', 'O'),
  ('AcctRole',     '',       'OM', 'OM', 'N', 'N', 'OM', 'O'),
  ('AcctPassword', '',       'OM', 'OM', 'N', 'N', 'OM', 'O'),
  ('AcctPassword', 'Own',    'M',  'M',  'M', 'M', 'M',  'M'),
  ('AcctPassword', 'Policy', 'OM', 'OM', 'N', 'N', 'OM', 'O'),
  ('AcctSession',  '',       'OM', 'OM', 'O', 'O', 'OM', 'O'),
  ('AcctSession',  'Kill',   'OM', 'OM', 'N', 'N', 'OM', 'N'),
  ('AcctIdentity', '',       'O',  'O',  'O', 'O', 'O',  'O');

-- One row per command (Option '') and one per option that is judged on its own.
--   Requested_Access_Mode  "O", "M" or "OM"; "N" for a command that no role may run
--   RBAC_Privileged_Mode   "Y": a granted command runs with user id 0
--   Remote_Domain_Execution, Analytics_Mode_Available: a text beginning with "A" allows
--   AD_Type, VF_Type, CONTEXT_Type: admin-domain, logical-switch and execution-context rules
--   AG_Available, REST_Available, Standby_Available, Hidden: "Y" or "N"
--   Functional_Area        one of the eleven functional areas (letter case may vary)
CREATE TABLE cli (
  Command_Name             TEXT NOT NULL,
  Option                   TEXT NOT NULL,
  MOF_Class                TEXT NOT NULL,
  MOF_Property             TEXT NOT NULL,
  Requested_Access_Mode    TEXT NOT NULL,
  RBAC_Privileged_Mode     TEXT NOT NULL,
  Remote_Domain_Execution  TEXT NOT NULL,
  Analytics_Mode_Available TEXT NOT NULL,
  AD_Type                  TEXT NOT NULL,
  VF_Type                  TEXT NOT NULL,
  CONTEXT_Type             TEXT NOT NULL,
  AG_Available             TEXT NOT NULL,
  REST_Available           TEXT NOT NULL,
  Standby_Available        TEXT NOT NULL,
  Platform_Type            TEXT NOT NULL,
  Version                  TEXT NOT NULL,
  Hidden                   TEXT NOT NULL,
  Functional_Area          TEXT NOT NULL,
  Help                     TEXT NOT NULL
);
CREATE UNIQUE INDEX cli_command_option ON cli (Command_Name, Option);

-- ---- Diagnostics -------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('selftest-run', '',           'DiagSelfTest', 'Run', 'OM', 'Y', 'Denied', 'Unavailable', 'Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Run the switch self test'),
  ('selftest-run', '--quick',    'DiagSelfTest', 'Run', 'OM', 'Y', 'Denied', 'Unavailable', 'Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Run the short self test'),
  ('selftest-run', '--extended', 'DiagSelfTest', 'Run', 'OM', 'Y', 'Denied', 'Unavailable', 'Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Run the extended self test; ports go offline'),
  ('selftest-run', '--abort',    'DiagSelfTest', 'Run', 'M',  'Y', 'Denied', 'Unavailable', 'Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Stop a running self test'),
  ('selftest-run', 'a',          'DiagSelfTest', 'Run', 'M',  'Y', 'Denied', 'Unavailable', 'Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --abort'),
  ('selftest-run', 'e',          'DiagSelfTest', 'Run', 'OM', 'Y', 'Denied', 'Unavailable', 'Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --extended'),
  ('selftest-run', 'q',          'DiagSelfTest', 'Run', 'OM', 'Y', 'Denied', 'Unavailable', 'Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --quick');
INSERT INTO cli VALUES
  ('selftest-report', '',       'DiagSelfTest', 'Report', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Show self-test results'),
  ('selftest-report', '--last', 'DiagSelfTest', 'Report', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Show the last run only'),
  ('selftest-report', '--all',  'DiagSelfTest', 'Report', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Show every stored run'),
  ('selftest-report', 'a',      'DiagSelfTest', 'Report', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --all'),
  ('selftest-report', 'l',      'DiagSelfTest', 'Report', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --last');
INSERT INTO cli VALUES
  ('loopback-test', '',          'DiagLoopback', '',        'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Run a port loopback test'),
  ('loopback-test', '--port',    'DiagLoopback', '',        'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Test one port'),
  ('loopback-test', '--frames',  'DiagLoopback', '',        'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Number of frames to send'),
  ('loopback-test', '--pattern', 'DiagLoopback', 'Pattern', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Data pattern to send'),
  ('loopback-test', 'f',         'DiagLoopback', '',        'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --frames');
INSERT INTO cli VALUES
  ('cable-check', '',         'DiagLoopback', 'Cable', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Measure cable length and quality'),
  ('cable-check', '--port',   'DiagLoopback', 'Cable', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Check one port'),
  ('cable-check', '--length', 'DiagLoopback', 'Cable', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Report the estimated cable length'),
  ('cable-check', 'l',        'DiagLoopback', 'Cable', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --length'),
  ('cable-check', 'p',        'DiagLoopback', 'Cable', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --port');
INSERT INTO cli VALUES
  ('fc-trace-path', '',                'DiagTrace', 'Route', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Trace the path of frames to a device'),
  ('fc-trace-path', '--domain',        'DiagTrace', 'Route', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Trace to a domain'),
  ('fc-trace-path', '--wwn',           'DiagTrace', 'Route', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Trace to a world wide name'),
  ('fc-trace-path', '--bidirectional', 'DiagTrace', 'Route', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Trace both directions'),
  ('fc-trace-path', 'b',               'DiagTrace', 'Route', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --bidirectional'),
  ('fc-trace-path', 'd',               'DiagTrace', 'Route', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --domain'),
  ('fc-trace-path', 'w',               'DiagTrace', 'Route', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --wwn');
INSERT INTO cli VALUES
  ('frame-capture', '',         'DiagTrace', 'Capture', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Capture frames on a port'),
  ('frame-capture', '--start',  'DiagTrace', 'Capture', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Start capturing'),
  ('frame-capture', '--stop',   'DiagTrace', 'Capture', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Stop capturing'),
  ('frame-capture', '--dump',   'DiagTrace', 'Capture', 'O',  'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Show the captured frames'),
  ('frame-capture', '--filter', 'DiagTrace', 'Capture', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Set a capture filter'),
  ('frame-capture', 'd',        'DiagTrace', 'Capture', 'O',  'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --dump'),
  ('frame-capture', 'f',        'DiagTrace', 'Capture', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --filter');
INSERT INTO cli VALUES
  ('support-bundle', '',          'DiagSupportData', 'Collect', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Collect support data'),
  ('support-bundle', '--collect', 'DiagSupportData', 'Collect', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Collect the data into the bundle'),
  ('support-bundle', '--upload',  'DiagSupportData', 'Collect', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Upload the bundle to a server'),
  ('support-bundle', '--list',    'DiagSupportData', '',        'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'List stored bundles'),
  ('support-bundle', '--usb',     'DiagSupportData', 'Collect', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Write the bundle to a USB device'),
  ('support-bundle', 'c',         'DiagSupportData', 'Collect', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Same as --collect'),
  ('support-bundle', 'l',         'DiagSupportData', '',        'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Same as --list');
INSERT INTO cli VALUES
  ('crash-files', '',         'DiagSupportData', 'CoreFiles', 'O', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'List or delete core files'),
  ('crash-files', '--delete', 'DiagSupportData', 'CoreFiles', 'M', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Delete the stored core files');
INSERT INTO cli VALUES
  ('post-mode', '',          'DiagSelfTest', 'Post', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Show or set the power-on self test'),
  ('post-mode', '--enable',  'DiagSelfTest', 'Post', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Run the test at power on'),
  ('post-mode', '--disable', 'DiagSelfTest', 'Post', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Skip the test at power on'),
  ('post-mode', 'd',         'DiagSelfTest', 'Post', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --disable'),
  ('post-mode', 'e',         'DiagSelfTest', 'Post', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --enable');
INSERT INTO cli VALUES
  ('sensor-read', '',       'DiagSensor', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Show temperature, fan and power readings'),
  ('sensor-read', '--temp', 'DiagSensor', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Temperature sensors'),
  ('sensor-read', '--fan',  'DiagSensor', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Fan speeds'),
  ('sensor-read', '--psu',  'DiagSensor', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Power supplies'),
  ('sensor-read', 'f',      'DiagSensor', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Same as --fan'),
  ('sensor-read', 'p',      'DiagSensor', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Same as --psu'),
  ('sensor-read', 't',      'DiagSensor', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Diagnostics', 'Same as --temp');
INSERT INTO cli VALUES
  ('diag-history', '',        'DiagSelfTest', 'Report', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Show the diagnostics history'),
  ('diag-history', '--clear', 'DiagSelfTest', 'Run',    'M', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Clear the history');
INSERT INTO cli VALUES
  ('link-probe', '',             'DiagLoopback', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Probe the link state of a port'),
  ('link-probe', '--port',       'DiagLoopback', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Probe one port'),
  ('link-probe', '--continuous', 'DiagLoopback', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Probe until interrupted'),
  ('link-probe', 'c',            'DiagLoopback', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --continuous'),
  ('link-probe', 'p',            'DiagLoopback', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Diagnostics', 'Same as --port');
INSERT INTO cli VALUES
  ('diag-console', '',      'DiagDebug', '', 'OM', 'Y', 'Denied', 'Unavailable', 'Special', 'N/A', 'DISALLOWED', 'N', 'Y', 'N', 'all', '1.0', 'Y', 'Diagnostics', 'Engineering debug console'),
  ('diag-console', '--raw', 'DiagDebug', '', 'OM', 'Y', 'Denied', 'Unavailable', 'Special', 'N/A', 'DISALLOWED', 'N', 'Y', 'N', 'all', '1.0', 'Y', 'Diagnostics', 'Raw register access');
INSERT INTO cli VALUES
  ('mem-scan', '', 'DiagDebug', '', 'N', 'N', 'Denied', 'Unavailable', 'N/A', 'N/A', 'DEPRECATED', 'N', 'Y', 'N', 'all', '1.0', 'Y', 'Diagnostics', 'Retired memory scan');

-- ---- Zoning ------------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('zone-define', '',                'ZoneDatabase', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Define a zone in the transaction'),
  ('zone-define', '--add-member',    'ZoneDatabase', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Add members to a zone'),
  ('zone-define', '--remove-member', 'ZoneDatabase', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Remove members from a zone'),
  ('zone-define', '--rename',        'ZoneDatabase', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Rename a zone'),
  ('zone-define', 'a',               'ZoneDatabase', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --add-member');
INSERT INTO cli VALUES
  ('zone-remove', '', 'ZoneDatabase', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Remove a zone from the transaction');
INSERT INTO cli VALUES
  ('zone-list', '',            'ZoneDatabase', '',          'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'List zones'),
  ('zone-list', '--defined',   'ZoneDatabase', 'Defined',   'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Zones of the defined plan'),
  ('zone-list', '--effective', 'ZoneDatabase', 'Effective', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Zones of the effective plan'),
  ('zone-list', '--verbose',   'ZoneDatabase', '',          'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Show every member'),
  ('zone-list', 'd',           'ZoneDatabase', 'Defined',   'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --defined'),
  ('zone-list', 'e',           'ZoneDatabase', 'Effective', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --effective'),
  ('zone-list', 'v',           'ZoneDatabase', '',          'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --verbose');
INSERT INTO cli VALUES
  ('alias-define', '',                'ZoneAlias', '',       'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Define a zone alias'),
  ('alias-define', '--add-member',    'ZoneAlias', 'Member', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Add members to an alias'),
  ('alias-define', '--remove-member', 'ZoneAlias', 'Member', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Remove members from an alias'),
  ('alias-define', 'a',               'ZoneAlias', 'Member', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --add-member'),
  ('alias-define', 'r',               'ZoneAlias', 'Member', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --remove-member');
INSERT INTO cli VALUES
  ('alias-remove', '', 'ZoneAlias', '', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Remove a zone alias');
INSERT INTO cli VALUES
  ('alias-list', '',          'ZoneAlias', '',       'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'List zone aliases'),
  ('alias-list', '--verbose', 'ZoneAlias', 'Member', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Show every member');
INSERT INTO cli VALUES
  ('zoneplan-create', '',              'ZonePlan', '', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Create a zone plan'),
  ('zoneplan-create', '--add-zone',    'ZonePlan', '', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Add zones to a plan'),
  ('zoneplan-create', '--remove-zone', 'ZonePlan', '', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Remove zones from a plan'),
  ('zoneplan-create', 'a',             'ZonePlan', '', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --add-zone'),
  ('zoneplan-create', 'r',             'ZonePlan', '', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --remove-zone');
INSERT INTO cli VALUES
  ('zoneplan-activate', '',        'ZonePlan', 'Activation', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Make a zone plan effective'),
  ('zoneplan-activate', '--force', 'ZonePlan', 'Activation', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Activate without confirmation');
INSERT INTO cli VALUES
  ('zoneplan-deactivate', '', 'ZonePlan', 'Activation', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Clear the effective zone plan');
INSERT INTO cli VALUES
  ('zoneplan-list', '',            'ZonePlan',     '',          'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'List zone plans'),
  ('zoneplan-list', '--effective', 'ZoneDatabase', 'Effective', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Show the effective plan only');
INSERT INTO cli VALUES
  ('zone-commit', '',        'ZoneDatabase', 'Transaction', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Commit the zoning transaction'),
  ('zone-commit', '--abort', 'ZoneDatabase', 'Transaction', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Abandon the open transaction'),
  ('zone-commit', '--show',  'ZoneDatabase', 'Transaction', 'O',  'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Show the open transaction'),
  ('zone-commit', 'a',       'ZoneDatabase', 'Transaction', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --abort'),
  ('zone-commit', 's',       'ZoneDatabase', 'Transaction', 'O',  'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --show');
INSERT INTO cli VALUES
  ('zone-default-access', '',       'ZoneDefaultAccess', '', 'O',  'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Show or set the default zone access'),
  ('zone-default-access', '--all',  'ZoneDefaultAccess', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Devices see each other without zones'),
  ('zone-default-access', '--none', 'ZoneDefaultAccess', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Devices see nothing without zones'),
  ('zone-default-access', 'a',      'ZoneDefaultAccess', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --all'),
  ('zone-default-access', 'n',      'ZoneDefaultAccess', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --none');
INSERT INTO cli VALUES
  ('peerzone-define', '',            'ZonePeer', '',          'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Define a peer zone'),
  ('peerzone-define', '--principal', 'ZonePeer', 'Principal', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Set the principal members'),
  ('peerzone-define', '--member',    'ZonePeer', '',          'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Add peer members'),
  ('peerzone-define', '--remove',    'ZonePeer', '',          'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Remove the peer zone'),
  ('peerzone-define', 'm',           'ZonePeer', '',          'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --member'),
  ('peerzone-define', 'p',           'ZonePeer', 'Principal', 'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --principal'),
  ('peerzone-define', 'r',           'ZonePeer', '',          'OM', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --remove');
INSERT INTO cli VALUES
  ('zone-verify', '',             'ZoneDatabase', '',        'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Check the zone database'),
  ('zone-verify', '--duplicates', 'ZoneDatabase', 'Defined', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Report duplicate members'),
  ('zone-verify', '--orphans',    'ZoneDatabase', 'Defined', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Report aliases in no zone'),
  ('zone-verify', 'd',            'ZoneDatabase', 'Defined', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --duplicates'),
  ('zone-verify', 'o',            'ZoneDatabase', 'Defined', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Same as --orphans');
INSERT INTO cli VALUES
  ('zone-export', '',         'ZoneExport', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Write the zone database to a file'),
  ('zone-export', '--file',   'ZoneExport', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Name of the file'),
  ('zone-export', '--format', 'ZoneExport', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Output format');
INSERT INTO cli VALUES
  ('zone-stats', '', 'ZoneDatabase', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Zoning', 'Show zone database sizes');

-- ---- Security ----------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('policy-define', '',         'SecPolicy', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Define a security policy'),
  ('policy-define', '--add',    'SecPolicy', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Add members to a policy'),
  ('policy-define', '--remove', 'SecPolicy', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Remove members from a policy'),
  ('policy-define', 'a',        'SecPolicy', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --add'),
  ('policy-define', 'r',        'SecPolicy', 'Defined', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --remove');
INSERT INTO cli VALUES
  ('policy-activate', '',             'SecPolicy', 'Active', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Activate the defined security policies'),
  ('policy-activate', '--distribute', 'SecPolicy', 'Active', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Send the policies to the fabric');
INSERT INTO cli VALUES
  ('policy-list', '',          'SecPolicy', '',        'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'List security policies'),
  ('policy-list', '--active',  'SecPolicy', 'Active',  'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Active policies'),
  ('policy-list', '--defined', 'SecPolicy', 'Defined', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Defined policies'),
  ('policy-list', 'a',         'SecPolicy', 'Active',  'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --active'),
  ('policy-list', 'd',         'SecPolicy', 'Defined', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --defined');
INSERT INTO cli VALUES
  ('cert-install', '',             'SecCertificate', '',           'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Install a certificate'),
  ('cert-install', '--ca',         'SecCertificate', '',           'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Install a certificate authority'),
  ('cert-install', '--server',     'SecCertificate', '',           'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Install the server certificate'),
  ('cert-install', '--import-key', 'SecCertificate', 'PrivateKey', 'M',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Import a private key'),
  ('cert-install', 'c',            'SecCertificate', '',           'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --ca'),
  ('cert-install', 'i',            'SecCertificate', 'PrivateKey', 'M',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --import-key'),
  ('cert-install', 's',            'SecCertificate', '',           'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --server');
INSERT INTO cli VALUES
  ('cert-list', '',          'SecCertificate', '', 'O', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'List installed certificates'),
  ('cert-list', '--verbose', 'SecCertificate', '', 'O', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Show every field');
INSERT INTO cli VALUES
  ('cert-request', '',           'SecCertificate', 'Request', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Create a certificate signing request'),
  ('cert-request', '--key-size', 'SecCertificate', 'Request', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Size of the new key'),
  ('cert-request', '--subject',  'SecCertificate', 'Request', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Subject of the request'),
  ('cert-request', 'k',          'SecCertificate', 'Request', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --key-size'),
  ('cert-request', 's',          'SecCertificate', 'Request', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --subject');
INSERT INTO cli VALUES
  ('crypto-mode', '',           'SecCrypto', '',        'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Show or set the cryptographic mode'),
  ('crypto-mode', '--fips-on',  'SecCrypto', 'Fips',    'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Restrict to validated algorithms'),
  ('crypto-mode', '--fips-off', 'SecCrypto', 'Fips',    'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Allow every algorithm'),
  ('crypto-mode', '--ciphers',  'SecCrypto', 'Ciphers', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Set the cipher list'),
  ('crypto-mode', 'c',          'SecCrypto', 'Ciphers', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --ciphers');
INSERT INTO cli VALUES
  ('authserver-set', '',         'SecAuthServer', '',      'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Configure authentication servers'),
  ('authserver-set', '--add',    'SecAuthServer', '',      'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Add a server'),
  ('authserver-set', '--remove', 'SecAuthServer', '',      'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Remove a server'),
  ('authserver-set', '--order',  'SecAuthServer', 'Order', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Set the order of the sources'),
  ('authserver-set', 'a',        'SecAuthServer', '',      'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --add'),
  ('authserver-set', 'o',        'SecAuthServer', 'Order', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --order'),
  ('authserver-set', 'r',        'SecAuthServer', '',      'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --remove');
INSERT INTO cli VALUES
  ('ssh-keys', '',             'SecSsh', '',               'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Manage secure shell keys'),
  ('ssh-keys', '--regen-host', 'SecSsh', 'HostKey',        'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Make a new host key'),
  ('ssh-keys', '--authorize',  'SecSsh', 'AuthorizedKeys', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Authorize a public key'),
  ('ssh-keys', '--revoke',     'SecSsh', 'AuthorizedKeys', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Revoke a public key'),
  ('ssh-keys', '--list',       'SecSsh', 'AuthorizedKeys', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'List authorized keys'),
  ('ssh-keys', 'a',            'SecSsh', 'AuthorizedKeys', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --authorize'),
  ('ssh-keys', 'l',            'SecSsh', 'AuthorizedKeys', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --list');
INSERT INTO cli VALUES
  ('link-secret', '',         'SecSecret', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Set link authentication secrets'),
  ('link-secret', '--show',   'SecSecret', '', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'List the peers that have a secret'),
  ('link-secret', '--remove', 'SecSecret', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Remove a secret'),
  ('link-secret', 'r',        'SecSecret', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --remove'),
  ('link-secret', 's',        'SecSecret', '', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --show');
INSERT INTO cli VALUES
  ('ipfilter-rule', '',           'SecIpFilter', 'Rule', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Manage IP filter rules'),
  ('ipfilter-rule', '--add',      'SecIpFilter', 'Rule', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Add a rule'),
  ('ipfilter-rule', '--delete',   'SecIpFilter', 'Rule', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Delete a rule'),
  ('ipfilter-rule', '--activate', 'SecIpFilter', '',     'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Activate a rule set'),
  ('ipfilter-rule', 'd',          'SecIpFilter', 'Rule', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --delete');
INSERT INTO cli VALUES
  ('login-banner', '',        'SecPolicy', 'Banner', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Show or set the login banner'),
  ('login-banner', '--set',   'SecPolicy', 'Banner', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Set the banner text'),
  ('login-banner', '--clear', 'SecPolicy', 'Banner', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Remove the banner'),
  ('login-banner', 'c',       'SecPolicy', 'Banner', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --clear'),
  ('login-banner', 's',       'SecPolicy', 'Banner', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Same as --set');
INSERT INTO cli VALUES
  ('secmode-show', '', 'SecPolicy', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Security', 'Show the security summary');
INSERT INTO cli VALUES
  ('key-export', '', 'SecCertificate', 'PrivateKey', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'Y', 'Security', 'Export a private key');

-- ---- FabricRouting -----------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('route-show', '',         'FrRoute', '', 'O', 'N', 'Allowed', 'Available', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show the routing table'),
  ('route-show', '--domain', 'FrRoute', '', 'O', 'N', 'Allowed', 'Available', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Routes to one domain'),
  ('route-show', '--port',   'FrRoute', '', 'O', 'N', 'Allowed', 'Available', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Routes through one port'),
  ('route-show', '--all',    'FrRoute', '', 'O', 'N', 'Allowed', 'Available', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Every route'),
  ('route-show', 'a',        'FrRoute', '', 'O', 'N', 'Allowed', 'Available', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --all'),
  ('route-show', 'd',        'FrRoute', '', 'O', 'N', 'Allowed', 'Available', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --domain'),
  ('route-show', 'p',        'FrRoute', '', 'O', 'N', 'Allowed', 'Available', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --port');
INSERT INTO cli VALUES
  ('route-static', '',         'FrRoute', 'Static', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Add or delete static routes'),
  ('route-static', '--add',    'FrRoute', 'Static', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Add a static route'),
  ('route-static', '--delete', 'FrRoute', 'Static', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Delete a static route'),
  ('route-static', 'a',        'FrRoute', 'Static', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --add'),
  ('route-static', 'd',        'FrRoute', 'Static', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --delete');
INSERT INTO cli VALUES
  ('domain-id', '',            'FrDomain', '',          'O',  'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show or set the domain id'),
  ('domain-id', '--set',       'FrDomain', '',          'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Set the domain id'),
  ('domain-id', '--insistent', 'FrDomain', 'Insistent', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Keep the domain id across fabric changes'),
  ('domain-id', 'i',           'FrDomain', 'Insistent', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --insistent'),
  ('domain-id', 's',           'FrDomain', '',          'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --set');
INSERT INTO cli VALUES
  ('trunk-show', '',          'FrTrunk', '',        'O', 'N', 'Allowed', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show trunk groups'),
  ('trunk-show', '--members', 'FrTrunk', 'Members', 'O', 'N', 'Allowed', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Member ports of each trunk'),
  ('trunk-show', '--balance', 'FrTrunk', '',        'O', 'N', 'Allowed', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Traffic balance of each trunk'),
  ('trunk-show', 'b',         'FrTrunk', '',        'O', 'N', 'Allowed', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --balance'),
  ('trunk-show', 'm',         'FrTrunk', 'Members', 'O', 'N', 'Allowed', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --members');
INSERT INTO cli VALUES
  ('trunk-config', '',          'FrTrunk', '',        'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Configure trunking'),
  ('trunk-config', '--enable',  'FrTrunk', '',        'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Allow trunking on ports'),
  ('trunk-config', '--disable', 'FrTrunk', '',        'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Stop trunking on ports'),
  ('trunk-config', '--area',    'FrTrunk', 'Members', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Set the trunk area'),
  ('trunk-config', 'a',         'FrTrunk', 'Members', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --area'),
  ('trunk-config', 'd',         'FrTrunk', '',        'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --disable'),
  ('trunk-config', 'e',         'FrTrunk', '',        'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --enable');
INSERT INTO cli VALUES
  ('path-policy', '',           'FrPathPolicy', '', 'O',  'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show or set the path selection policy'),
  ('path-policy', '--exchange', 'FrPathPolicy', '', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Select paths per exchange'),
  ('path-policy', '--port',     'FrPathPolicy', '', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Select paths per port'),
  ('path-policy', '--device',   'FrPathPolicy', '', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Select paths per device'),
  ('path-policy', 'd',          'FrPathPolicy', '', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --device'),
  ('path-policy', 'e',          'FrPathPolicy', '', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --exchange'),
  ('path-policy', 'p',          'FrPathPolicy', '', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --port');
INSERT INTO cli VALUES
  ('edge-import', '',         'FrEdge', 'Import', 'O',  'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Import devices into an edge fabric'),
  ('edge-import', '--add',    'FrEdge', 'Import', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Import a device'),
  ('edge-import', '--remove', 'FrEdge', 'Import', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Stop importing a device'),
  ('edge-import', 'a',        'FrEdge', 'Import', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --add'),
  ('edge-import', 'r',        'FrEdge', 'Import', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --remove');
INSERT INTO cli VALUES
  ('edge-export', '',         'FrEdge', 'Export', 'O',  'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Export devices from an edge fabric'),
  ('edge-export', '--add',    'FrEdge', 'Export', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Export a device'),
  ('edge-export', '--remove', 'FrEdge', 'Export', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Stop exporting a device'),
  ('edge-export', 'a',        'FrEdge', 'Export', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --add'),
  ('edge-export', 'r',        'FrEdge', 'Export', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --remove');
INSERT INTO cli VALUES
  ('backbone-show', '',          'FrBackbone', '', 'O', 'N', 'Allowed', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show the backbone fabric'),
  ('backbone-show', '--fabrics', 'FrBackbone', '', 'O', 'N', 'Allowed', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Fabrics attached to the backbone');
INSERT INTO cli VALUES
  ('fabric-members', '',          'FrFabric', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'List the switches of the fabric'),
  ('fabric-members', '--verbose', 'FrFabric', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show addresses and versions');
INSERT INTO cli VALUES
  ('fabric-rebuild', '', 'FrFabric', 'Rebuild', 'M', 'Y', 'Denied', 'Unavailable', 'PhysFabricOnly', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Rebuild the fabric');
INSERT INTO cli VALUES
  ('directory-show', '',         'FrDirectory', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show the device directory'),
  ('directory-show', '--local',  'FrDirectory', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Devices on this switch'),
  ('directory-show', '--remote', 'FrDirectory', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Devices on other switches'),
  ('directory-show', '--wwn',    'FrDirectory', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'One device by world wide name'),
  ('directory-show', 'l',        'FrDirectory', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --local'),
  ('directory-show', 'r',        'FrDirectory', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --remote'),
  ('directory-show', 'w',        'FrDirectory', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Same as --wwn');
INSERT INTO cli VALUES
  ('interfabric-link', '',       'FrEdge', '', 'O',  'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show or set inter-fabric links'),
  ('interfabric-link', '--set',  'FrEdge', '', 'OM', 'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Configure a link'),
  ('interfabric-link', '--show', 'FrEdge', '', 'O',  'N', 'Denied', 'Unavailable', 'PhysFabricOnly', 'BASE_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'FabricRouting', 'Show configured links');

-- ---- PortConfig --------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('port-enable', '',             'PortState', '',           'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Enable ports'),
  ('port-enable', '--persistent', 'PortState', 'Persistent', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Keep the port enabled across reboots');
INSERT INTO cli VALUES
  ('port-disable', '',             'PortState', '',           'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Disable ports'),
  ('port-disable', '--persistent', 'PortState', 'Persistent', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Keep the port disabled across reboots');
INSERT INTO cli VALUES
  ('port-list', '',         'PortState', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'List ports and their state'),
  ('port-list', '--brief',  'PortState', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'One line per port'),
  ('port-list', '--errors', 'PortStats', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Error counters per port'),
  ('port-list', '--optics', 'PortState', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Optical module readings'),
  ('port-list', 'b',        'PortState', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --brief'),
  ('port-list', 'e',        'PortStats', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --errors'),
  ('port-list', 'o',        'PortState', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --optics');
INSERT INTO cli VALUES
  ('port-speed', '',       'PortSpeed', '', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Show or set port speed'),
  ('port-speed', '--set',  'PortSpeed', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Set a fixed speed'),
  ('port-speed', '--auto', 'PortSpeed', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Negotiate the speed'),
  ('port-speed', 'a',      'PortSpeed', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --auto'),
  ('port-speed', 's',      'PortSpeed', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --set');
INSERT INTO cli VALUES
  ('port-label', '',        'PortLabel', '', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Show or set port labels'),
  ('port-label', '--set',   'PortLabel', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Set a label'),
  ('port-label', '--clear', 'PortLabel', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Remove a label'),
  ('port-label', 'c',       'PortLabel', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --clear'),
  ('port-label', 's',       'PortLabel', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --set');
INSERT INTO cli VALUES
  ('port-buffers', '',           'PortBuffer', '', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Show or set port buffer credits'),
  ('port-buffers', '--set',      'PortBuffer', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Set the credits of a port'),
  ('port-buffers', '--estimate', 'PortBuffer', '', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Estimate the credits for a distance'),
  ('port-buffers', 'e',          'PortBuffer', '', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --estimate'),
  ('port-buffers', 's',          'PortBuffer', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --set');
INSERT INTO cli VALUES
  ('port-mirror', '',         'PortMirror', '', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Manage port mirroring'),
  ('port-mirror', '--add',    'PortMirror', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Add a mirror connection'),
  ('port-mirror', '--delete', 'PortMirror', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Delete a mirror connection'),
  ('port-mirror', 'a',        'PortMirror', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --add'),
  ('port-mirror', 'd',        'PortMirror', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --delete');
INSERT INTO cli VALUES
  ('port-fec', '',          'PortSpeed', 'Fec', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Show or set forward error correction'),
  ('port-fec', '--enable',  'PortSpeed', 'Fec', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Use error correction'),
  ('port-fec', '--disable', 'PortSpeed', 'Fec', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Do not use error correction'),
  ('port-fec', 'd',         'PortSpeed', 'Fec', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --disable'),
  ('port-fec', 'e',         'PortSpeed', 'Fec', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --enable');
INSERT INTO cli VALUES
  ('port-qos', '',          'PortSpeed', 'Qos', 'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Show or set port quality of service'),
  ('port-qos', '--enable',  'PortSpeed', 'Qos', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Use traffic classes'),
  ('port-qos', '--disable', 'PortSpeed', 'Qos', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Do not use traffic classes'),
  ('port-qos', 'd',         'PortSpeed', 'Qos', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --disable'),
  ('port-qos', 'e',         'PortSpeed', 'Qos', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --enable');
INSERT INTO cli VALUES
  ('port-npiv', '',             'PortNpiv', '',       'O',  'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Show or set port virtualisation'),
  ('port-npiv', '--enable',     'PortNpiv', '',       'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Allow virtual logins'),
  ('port-npiv', '--disable',    'PortNpiv', '',       'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Refuse virtual logins'),
  ('port-npiv', '--max-logins', 'PortNpiv', 'Logins', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Set the login limit'),
  ('port-npiv', 'd',            'PortNpiv', '',       'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --disable'),
  ('port-npiv', 'e',            'PortNpiv', '',       'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --enable'),
  ('port-npiv', 'm',            'PortNpiv', 'Logins', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --max-logins');
INSERT INTO cli VALUES
  ('port-stats-clear', '',      'PortStats', 'Reset', 'M', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Clear port statistics'),
  ('port-stats-clear', '--all', 'PortStats', 'Reset', 'M', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Clear every port');
INSERT INTO cli VALUES
  ('port-beacon', '',      'PortState', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Flash a port''s light'),
  ('port-beacon', '--on',  'PortState', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Start flashing'),
  ('port-beacon', '--off', 'PortState', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Stop flashing');
INSERT INTO cli VALUES
  ('port-swap', '',       'PortState', 'Persistent', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Swap the addresses of two ports'),
  ('port-swap', '--undo', 'PortState', 'Persistent', 'OM', 'Y', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Restore the original addresses');
INSERT INTO cli VALUES
  ('port-decommission', '',        'PortState', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Take a port out of service without losing frames'),
  ('port-decommission', '--force', 'PortState', '', 'OM', 'N', 'Denied', 'Unavailable', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Decommission even if the port carries traffic');
INSERT INTO cli VALUES
  ('port-stats', '',           'PortStats', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Show port statistics'),
  ('port-stats', '--interval', 'PortStats', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Sample at an interval'),
  ('port-stats', 'i',          'PortStats', '', 'O', 'N', 'Allowed', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'PortConfig', 'Same as --interval');

-- ---- SwitchConfig ------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('switch-name', '',      'SwIdentity', 'Name', 'O',  'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Show or set the switch name'),
  ('switch-name', '--set', 'SwIdentity', 'Name', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Set the name');
INSERT INTO cli VALUES
  ('switch-status', '',        'SwIdentity', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Show the switch status'),
  ('switch-status', '--brief', 'SwIdentity', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'One line summary');
INSERT INTO cli VALUES
  ('switch-online', '', 'SwIdentity', 'State', 'OM', 'Y', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Bring the switch online');
INSERT INTO cli VALUES
  ('switch-offline', '', 'SwIdentity', 'State', 'OM', 'Y', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Take the switch offline');
INSERT INTO cli VALUES
  ('clock-set', '',           'SwClock', '',         'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Show or set the clock'),
  ('clock-set', '--time',     'SwClock', '',         'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Set the date and time'),
  ('clock-set', '--timezone', 'SwClock', 'TimeZone', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Set the time zone'),
  ('clock-set', '--ntp',      'SwClock', 'Ntp',      'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Set the time servers'),
  ('clock-set', 'n',          'SwClock', 'Ntp',      'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --ntp');
INSERT INTO cli VALUES
  ('mgmt-ip', '',       'SwNetwork', '',    'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Show or set the management address'),
  ('mgmt-ip', '--set',  'SwNetwork', '',    'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Set the address'),
  ('mgmt-ip', '--dns',  'SwNetwork', 'Dns', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Set the name servers'),
  ('mgmt-ip', '--dhcp', 'SwNetwork', '',    'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Take the address from DHCP'),
  ('mgmt-ip', 's',      'SwNetwork', '',    'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --set');
INSERT INTO cli VALUES
  ('chassis-name', '',      'SwChassis', '', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Show or set the chassis name'),
  ('chassis-name', '--set', 'SwChassis', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Set the name');
INSERT INTO cli VALUES
  ('chassis-power', '',        'SwChassis', 'Power', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'director', '1.0', 'N', 'SwitchConfig', 'Show power use or cycle a blade'),
  ('chassis-power', '--cycle', 'SwChassis', 'Power', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'director', '1.0', 'N', 'SwitchConfig', 'Power-cycle a blade');
INSERT INTO cli VALUES
  ('lswitch-create', '',       'SwLogicalSwitch', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Create a logical switch'),
  ('lswitch-create', '--base', 'SwLogicalSwitch', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Make it the base switch'),
  ('lswitch-create', '--fid',  'SwLogicalSwitch', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Fabric id of the new switch'),
  ('lswitch-create', 'b',      'SwLogicalSwitch', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --base'),
  ('lswitch-create', 'f',      'SwLogicalSwitch', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --fid');
INSERT INTO cli VALUES
  ('lswitch-delete', '', 'SwLogicalSwitch', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Delete a logical switch');
INSERT INTO cli VALUES
  ('lswitch-list', '',        'SwLogicalSwitch', '',      'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'List logical switches'),
  ('lswitch-list', '--ports', 'SwLogicalSwitch', 'Ports', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Ports of each logical switch');
INSERT INTO cli VALUES
  ('lswitch-move-port', '',        'SwLogicalSwitch', 'Ports', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Move ports between logical switches'),
  ('lswitch-move-port', '--force', 'SwLogicalSwitch', 'Ports', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Move ports that are online');
INSERT INTO cli VALUES
  ('adomain-define', '',                'SwAdminDomain', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Define an admin domain'),
  ('adomain-define', '--add-member',    'SwAdminDomain', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Add devices or ports'),
  ('adomain-define', '--remove-member', 'SwAdminDomain', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Remove devices or ports'),
  ('adomain-define', '--delete',        'SwAdminDomain', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Delete the domain'),
  ('adomain-define', 'a',               'SwAdminDomain', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --add-member'),
  ('adomain-define', 'd',               'SwAdminDomain', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --delete'),
  ('adomain-define', 'r',               'SwAdminDomain', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --remove-member');
INSERT INTO cli VALUES
  ('adomain-select', '', 'SwAdminDomain', 'Select', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Work in another admin domain');
INSERT INTO cli VALUES
  ('adomain-list', '',          'SwAdminDomain', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'List admin domains'),
  ('adomain-list', '--members', 'SwAdminDomain', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Members of each domain');
INSERT INTO cli VALUES
  ('config-backup', '',           'SwConfigFile', '',         'O',  'Y', 'Denied', 'Unavailable', 'Special', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Save or restore the configuration'),
  ('config-backup', '--upload',   'SwConfigFile', 'Transfer', 'OM', 'Y', 'Denied', 'Unavailable', 'Special', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Save the configuration to a server'),
  ('config-backup', '--download', 'SwConfigFile', 'Transfer', 'OM', 'Y', 'Denied', 'Unavailable', 'Special', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Restore the configuration from a server'),
  ('config-backup', '--show',     'SwConfigFile', '',         'O',  'Y', 'Denied', 'Unavailable', 'Special', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Show the configuration'),
  ('config-backup', 'd',          'SwConfigFile', 'Transfer', 'OM', 'Y', 'Denied', 'Unavailable', 'Special', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --download'),
  ('config-backup', 's',          'SwConfigFile', '',         'O',  'Y', 'Denied', 'Unavailable', 'Special', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --show'),
  ('config-backup', 'u',          'SwConfigFile', 'Transfer', 'OM', 'Y', 'Denied', 'Unavailable', 'Special', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --upload');
INSERT INTO cli VALUES
  ('agmode', '',          'SwAccessGateway', '',        'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Show or set access gateway mode'),
  ('agmode', '--enable',  'SwAccessGateway', '',        'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Switch to access gateway mode'),
  ('agmode', '--disable', 'SwAccessGateway', '',        'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Leave access gateway mode'),
  ('agmode', '--map',     'SwAccessGateway', 'Mapping', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Map device ports to uplinks'),
  ('agmode', 'd',         'SwAccessGateway', '',        'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --disable'),
  ('agmode', 'e',         'SwAccessGateway', '',        'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --enable'),
  ('agmode', 'm',         'SwAccessGateway', 'Mapping', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --map');
INSERT INTO cli VALUES
  ('feature-flags', '',          'SwFeature', '', 'O',  'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Show or set optional features'),
  ('feature-flags', '--enable',  'SwFeature', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Turn a feature on'),
  ('feature-flags', '--disable', 'SwFeature', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Turn a feature off'),
  ('feature-flags', 'd',         'SwFeature', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --disable'),
  ('feature-flags', 'e',         'SwFeature', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Disallowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Same as --enable');
INSERT INTO cli VALUES
  ('switch-defaults', '', 'SwConfigFile', 'Transfer', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'DISALLOWED', 'N', 'Y', 'N', 'all', '1.0', 'N', 'SwitchConfig', 'Restore factory settings');

-- ---- Licensing ---------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('license-install', '', 'LicKey', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Install a license key');
INSERT INTO cli VALUES
  ('license-remove', '', 'LicKey', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Remove a license key');
INSERT INTO cli VALUES
  ('license-list', '',          'LicKey', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Licensing', 'List installed licenses'),
  ('license-list', '--verbose', 'LicKey', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Licensing', 'Show capacities and expiry'),
  ('license-list', 'v',         'LicKey', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Licensing', 'Same as --verbose');
INSERT INTO cli VALUES
  ('license-pool', '',          'LicPortPool', '', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Assign port licenses'),
  ('license-pool', '--assign',  'LicPortPool', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Assign a license to a port'),
  ('license-pool', '--release', 'LicPortPool', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Release a port''s license'),
  ('license-pool', 'a',         'LicPortPool', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Same as --assign'),
  ('license-pool', 'r',         'LicPortPool', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Same as --release');
INSERT INTO cli VALUES
  ('license-trial', '',        'LicKey', 'Trial', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Start or show trial licenses'),
  ('license-trial', '--start', 'LicKey', 'Trial', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Start a trial');
INSERT INTO cli VALUES
  ('license-id', '', 'LicKey', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Licensing', 'Show the chassis license id');
INSERT INTO cli VALUES
  ('license-transfer', '',         'LicKey', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Move a license to another chassis'),
  ('license-transfer', '--export', 'LicKey', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Write a transfer key'),
  ('license-transfer', '--import', 'LicKey', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Read a transfer key'),
  ('license-transfer', 'e',        'LicKey', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Same as --export'),
  ('license-transfer', 'i',        'LicKey', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'Licensing', 'Same as --import');
INSERT INTO cli VALUES
  ('license-usage', '',         'LicPortPool', '', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Licensing', 'Show license use per port'),
  ('license-usage', '--unused', 'LicPortPool', '', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Licensing', 'Ports without a license');

-- ---- Logging -----------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('syslog-server', '',         'LogSyslog', '', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Manage syslog servers'),
  ('syslog-server', '--add',    'LogSyslog', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Add a server'),
  ('syslog-server', '--remove', 'LogSyslog', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Remove a server'),
  ('syslog-server', '--tls',    'LogSyslog', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Use secure transport'),
  ('syslog-server', 'a',        'LogSyslog', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Same as --add'),
  ('syslog-server', 'r',        'LogSyslog', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Same as --remove'),
  ('syslog-server', 't',        'LogSyslog', '', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Same as --tls');
INSERT INTO cli VALUES
  ('audit-filter', '',          'LogAudit', 'Filter', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Show or set the audit filter'),
  ('audit-filter', '--set',     'LogAudit', 'Filter', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Choose the audited classes'),
  ('audit-filter', '--enable',  'LogAudit', 'Filter', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Start auditing'),
  ('audit-filter', '--disable', 'LogAudit', 'Filter', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Stop auditing'),
  ('audit-filter', 'd',         'LogAudit', 'Filter', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Same as --disable'),
  ('audit-filter', 'e',         'LogAudit', 'Filter', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Same as --enable'),
  ('audit-filter', 's',         'LogAudit', 'Filter', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Same as --set');
INSERT INTO cli VALUES
  ('audit-show', '',        'LogAudit', '', 'O', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Show the audit log'),
  ('audit-show', '--since', 'LogAudit', '', 'O', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Entries after a time');
INSERT INTO cli VALUES
  ('event-log', '',           'LogEvent', '',      'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Logging', 'Show the event log'),
  ('event-log', '--clear',    'LogEvent', 'Clear', 'M', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Logging', 'Clear the log'),
  ('event-log', '--follow',   'LogEvent', '',      'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Logging', 'Keep showing new events'),
  ('event-log', '--severity', 'LogEvent', '',      'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Logging', 'Events of a severity or worse'),
  ('event-log', 'c',          'LogEvent', 'Clear', 'M', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Logging', 'Same as --clear'),
  ('event-log', 'f',          'LogEvent', '',      'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Logging', 'Same as --follow'),
  ('event-log', 's',          'LogEvent', '',      'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Logging', 'Same as --severity');
INSERT INTO cli VALUES
  ('event-severity', '',      'LogEvent', 'Severity', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Show or set event severities'),
  ('event-severity', '--set', 'LogEvent', 'Severity', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Change an event''s severity');
INSERT INTO cli VALUES
  ('trace-level', '',      'LogTrace', '', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Show or set trace levels'),
  ('trace-level', '--set', 'LogTrace', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Set the level of a module');
INSERT INTO cli VALUES
  ('log-retention', '',       'LogEvent', 'Retention', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Show or set log retention'),
  ('log-retention', '--days', 'LogEvent', 'Retention', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Keep logs for a number of days');
INSERT INTO cli VALUES
  ('log-export', '',        'LogEvent', '', 'O', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Copy the logs to a server'),
  ('log-export', '--audit', 'LogAudit', '', 'O', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Include the audit log');
INSERT INTO cli VALUES
  ('log-rotate', '', 'LogEvent', 'Clear', 'M', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Start new log files');
INSERT INTO cli VALUES
  ('event-catalog', '',         'LogEvent', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Search the event catalogue'),
  ('event-catalog', '--search', 'LogEvent', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Events whose text matches');
INSERT INTO cli VALUES
  ('console-log', '',      'LogTrace', 'Console', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Show or set console logging'),
  ('console-log', '--on',  'LogTrace', 'Console', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Log to the console'),
  ('console-log', '--off', 'LogTrace', 'Console', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'ALL_SWITCHES', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Logging', 'Stop logging to the console');

-- ---- Monitoring --------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('threshold-policy', '',           'MonThreshold', 'Policy', 'O',  'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Manage threshold policies'),
  ('threshold-policy', '--define',   'MonThreshold', 'Policy', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Define a policy'),
  ('threshold-policy', '--activate', 'MonThreshold', 'Policy', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Activate a policy'),
  ('threshold-policy', '--delete',   'MonThreshold', 'Policy', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Delete a policy'),
  ('threshold-policy', 'a',          'MonThreshold', 'Policy', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --activate');
INSERT INTO cli VALUES
  ('perf-counters', '',           'MonPerformance', '',      'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show performance counters'),
  ('perf-counters', '--port',     'MonPerformance', '',      'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Counters of one port'),
  ('perf-counters', '--reset',    'MonPerformance', 'Reset', 'M', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Reset the counters'),
  ('perf-counters', '--interval', 'MonPerformance', '',      'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Sample at an interval'),
  ('perf-counters', 'i',          'MonPerformance', '',      'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --interval'),
  ('perf-counters', 'p',          'MonPerformance', '',      'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --port'),
  ('perf-counters', 'r',          'MonPerformance', 'Reset', 'M', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --reset');
INSERT INTO cli VALUES
  ('flow-define', '',         'MonFlow', '', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Define a traffic flow'),
  ('flow-define', '--remove', 'MonFlow', '', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Remove a flow'),
  ('flow-define', '--mirror', 'MonFlow', '', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Mirror the flow''s frames'),
  ('flow-define', 'm',        'MonFlow', '', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --mirror'),
  ('flow-define', 'r',        'MonFlow', '', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --remove');
INSERT INTO cli VALUES
  ('flow-stats', '',        'MonFlow', 'Stats', 'O',  'N', 'Allowed', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show flow statistics'),
  ('flow-stats', '--clear', 'MonFlow', 'Stats', 'OM', 'N', 'Allowed', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Clear the statistics');
INSERT INTO cli VALUES
  ('health-status', '',         'MonHealth', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Monitoring', 'Show the switch health'),
  ('health-status', '--detail', 'MonHealth', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Monitoring', 'Show each contributor');
INSERT INTO cli VALUES
  ('health-policy', '',      'MonHealth', 'Policy', 'O',  'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show or set the health policy'),
  ('health-policy', '--set', 'MonHealth', 'Policy', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Set the policy');
INSERT INTO cli VALUES
  ('snmp-community', '',         'MonSnmp', 'Community', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Manage SNMP communities'),
  ('snmp-community', '--add',    'MonSnmp', 'Community', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Add a community'),
  ('snmp-community', '--remove', 'MonSnmp', 'Community', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Remove a community'),
  ('snmp-community', 'a',        'MonSnmp', 'Community', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --add'),
  ('snmp-community', 'r',        'MonSnmp', 'Community', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --remove');
INSERT INTO cli VALUES
  ('snmp-trap-target', '',         'MonSnmp', 'TrapTarget', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Manage SNMP trap targets'),
  ('snmp-trap-target', '--add',    'MonSnmp', 'TrapTarget', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Add a target'),
  ('snmp-trap-target', '--remove', 'MonSnmp', 'TrapTarget', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Remove a target'),
  ('snmp-trap-target', '--test',   'MonSnmp', 'TrapTarget', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Send a test trap'),
  ('snmp-trap-target', 'a',        'MonSnmp', 'TrapTarget', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --add'),
  ('snmp-trap-target', 'r',        'MonSnmp', 'TrapTarget', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --remove'),
  ('snmp-trap-target', 't',        'MonSnmp', 'TrapTarget', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --test');
INSERT INTO cli VALUES
  ('snmp-user', '',         'MonSnmp', 'User', 'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Manage SNMP users'),
  ('snmp-user', '--add',    'MonSnmp', 'User', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Add a user'),
  ('snmp-user', '--remove', 'MonSnmp', 'User', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Remove a user'),
  ('snmp-user', 'a',        'MonSnmp', 'User', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --add'),
  ('snmp-user', 'r',        'MonSnmp', 'User', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'DEFAULT_SWITCH_ONLY', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --remove');
INSERT INTO cli VALUES
  ('snmp-status', '', 'MonSnmp', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'DEFAULT_SWITCH_ONLY', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show the SNMP agent status');
INSERT INTO cli VALUES
  ('alert-mail', '',       'MonHealth', 'Alert', 'O',  'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show or set alert mail'),
  ('alert-mail', '--set',  'MonHealth', 'Alert', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Set the recipients'),
  ('alert-mail', '--test', 'MonHealth', 'Alert', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Send a test mail'),
  ('alert-mail', 's',      'MonHealth', 'Alert', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --set'),
  ('alert-mail', 't',      'MonHealth', 'Alert', 'OM', 'N', 'Denied', 'Unavailable', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --test');
INSERT INTO cli VALUES
  ('top-talkers', '',         'MonFlow', 'Stats', 'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show the busiest flows'),
  ('top-talkers', '--port',   'MonFlow', 'Stats', 'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Flows through one port'),
  ('top-talkers', '--fabric', 'MonFlow', 'Stats', 'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Flows across the fabric'),
  ('top-talkers', 'f',        'MonFlow', 'Stats', 'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --fabric'),
  ('top-talkers', 'p',        'MonFlow', 'Stats', 'O', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --port');
INSERT INTO cli VALUES
  ('latency-monitor', '',          'MonPerformance', 'Latency', 'O',  'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show or set the latency monitor'),
  ('latency-monitor', '--enable',  'MonPerformance', 'Latency', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Start monitoring'),
  ('latency-monitor', '--disable', 'MonPerformance', 'Latency', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Stop monitoring'),
  ('latency-monitor', 'd',         'MonPerformance', 'Latency', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --disable'),
  ('latency-monitor', 'e',         'MonPerformance', 'Latency', 'OM', 'N', 'Denied', 'Available', 'SwitchMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --enable');
INSERT INTO cli VALUES
  ('optics-health', '',          'MonHealth', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Show the health of optical modules'),
  ('optics-health', '--port',    'MonHealth', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Modules of one port'),
  ('optics-health', '--history', 'MonHealth', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Readings of the last day'),
  ('optics-health', 'h',         'MonHealth', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --history'),
  ('optics-health', 'p',         'MonHealth', '', 'O', 'N', 'Denied', 'Available', 'PortMember', 'ALL_SWITCHES', 'VF_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Monitoring', 'Same as --port');
INSERT INTO cli VALUES
  ('uptime-show', '', 'MonHealth', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'ALL_SWITCHES', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Monitoring', 'Show how long the switch has run');

-- ---- Firmware ----------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('fw-install', '',            'FwImage', 'Install', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Install a firmware image'),
  ('fw-install', '--from-usb',  'FwImage', 'Install', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Install from a USB device'),
  ('fw-install', '--no-reboot', 'FwImage', 'Install', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Install without restarting'),
  ('fw-install', '--verify',    'FwImage', '',        'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Check the image without installing'),
  ('fw-install', 'f',           'FwImage', 'Install', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Same as --from-usb'),
  ('fw-install', 'n',           'FwImage', 'Install', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Same as --no-reboot'),
  ('fw-install', 'v',           'FwImage', '',        'O',  'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Same as --verify');
INSERT INTO cli VALUES
  ('fw-version', '', 'FwImage', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Show the firmware versions');
INSERT INTO cli VALUES
  ('fw-commit', '', 'FwSession', 'Commit', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Commit the installed firmware');
INSERT INTO cli VALUES
  ('fw-restore', '', 'FwSession', 'Commit', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Return to the previous firmware');
INSERT INTO cli VALUES
  ('fw-status', '',        'FwSession', '', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Show the firmware installation status'),
  ('fw-status', '--watch', 'FwSession', '', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Show progress until done');
INSERT INTO cli VALUES
  ('ha-status', '', 'FwHa', '', 'O', 'N', 'Allowed', 'Unavailable', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'Y', 'director', '1.0', 'N', 'firmware', 'Show the high-availability status');
INSERT INTO cli VALUES
  ('ha-failover', '',        'FwHa', 'Failover', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'director', '1.0', 'N', 'firmware', 'Fail over to the standby control processor'),
  ('ha-failover', '--force', 'FwHa', 'Failover', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'director', '1.0', 'N', 'firmware', 'Fail over without synchronising');
INSERT INTO cli VALUES
  ('ha-sync', '', 'FwHa', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'director', '1.0', 'N', 'firmware', 'Synchronise the standby control processor');
INSERT INTO cli VALUES
  ('switch-reboot', '',       'FwBoot', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Restart the switch'),
  ('switch-reboot', '--fast', 'FwBoot', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Restart without the self test');
INSERT INTO cli VALUES
  ('fw-signature', '', 'FwImage', '', 'O', 'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'Y', 'all', '1.0', 'N', 'firmware', 'Check the signature of a firmware image');
INSERT INTO cli VALUES
  ('fw-upgrade-legacy', '', 'FwImage', 'Install', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'DEPRECATED', 'N', 'Y', 'N', 'all', '1.0', 'N', 'firmware', 'Old firmware installer');
INSERT INTO cli VALUES
  ('boot-params', '', 'FwBoot', 'Params', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'Y', 'firmware', 'Show or set boot parameters');

-- ---- Accounts ----------------------------------------------------------------------------------
INSERT INTO cli VALUES
  ('user-add', '',                'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Create a user account'),
  ('user-add', '--role',          'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Give the account a role'),
  ('user-add', '--admin-domains', 'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Admin domains the account may use'),
  ('user-add', '--expire',        'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Date the account expires'),
  ('user-add', 'a',               'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --admin-domains'),
  ('user-add', 'e',               'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --expire'),
  ('user-add', 'r',               'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --role');
INSERT INTO cli VALUES
  ('user-remove', '', 'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Delete a user account');
INSERT INTO cli VALUES
  ('user-list', '',          'AcctUser', '',     'O', 'N', 'Denied', 'Unavailable', 'Special', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'List user accounts'),
  ('user-list', '--locked',  'AcctUser', 'Lock', 'O', 'N', 'Denied', 'Unavailable', 'Special', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Locked accounts only'),
  ('user-list', '--verbose', 'AcctUser', '',     'O', 'N', 'Denied', 'Unavailable', 'Special', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Show roles and domains'),
  ('user-list', 'l',         'AcctUser', 'Lock', 'O', 'N', 'Denied', 'Unavailable', 'Special', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --locked'),
  ('user-list', 'v',         'AcctUser', '',     'O', 'N', 'Denied', 'Unavailable', 'Special', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --verbose');
INSERT INTO cli VALUES
  ('user-lock', '',         'AcctUser', 'Lock', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Lock a user account'),
  ('user-lock', '--unlock', 'AcctUser', 'Lock', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Unlock the account');
INSERT INTO cli VALUES
  ('user-modify', '',              'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Change a user account'),
  ('user-modify', '--role',        'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Change the role'),
  ('user-modify', '--description', 'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Change the description'),
  ('user-modify', 'd',             'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --description'),
  ('user-modify', 'r',             'AcctUser', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --role');
INSERT INTO cli VALUES
  ('role-define', '',         'AcctRole', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Define a user-defined role'),
  ('role-define', '--copy',   'AcctRole', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Start from an existing role'),
  ('role-define', '--remove', 'AcctRole', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Delete the role'),
  ('role-define', 'c',        'AcctRole', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --copy'),
  ('role-define', 'r',        'AcctRole', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Same as --remove');
INSERT INTO cli VALUES
  ('role-list', '',              'AcctRole', '', 'O', 'N', 'Denied', 'Unavailable', 'Special', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'List roles'),
  ('role-list', '--permissions', 'AcctRole', '', 'O', 'N', 'Denied', 'Unavailable', 'Special', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Show each role''s permissions');
INSERT INTO cli VALUES
  ('password-change', '', 'AcctPassword', 'Own', 'M', 'Y', 'Allowed', 'Unavailable', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Change your password');
INSERT INTO cli VALUES
  ('password-policy', '',      'AcctPassword', 'Policy', 'O',  'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Show or set the password policy'),
  ('password-policy', '--set', 'AcctPassword', 'Policy', 'OM', 'N', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Change the policy');
INSERT INTO cli VALUES
  ('password-reset', '', 'AcctPassword', '', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'Set another user''s password');
INSERT INTO cli VALUES
  ('session-list', '', 'AcctSession', '', 'O', 'N', 'Denied', 'Unavailable', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'List login sessions');
INSERT INTO cli VALUES
  ('session-kill', '', 'AcctSession', 'Kill', 'OM', 'Y', 'Denied', 'Unavailable', 'AD0Only', 'N/A', 'CHASSIS_CONTEXT', 'N', 'Y', 'N', 'all', '1.0', 'N', 'Accounts', 'End a login session');
INSERT INTO cli VALUES
  ('whoami-roles', '', 'AcctIdentity', '', 'O', 'N', 'Allowed', 'Available', 'Allowed', 'N/A', 'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', 'N', 'Accounts', 'Show your role and admin domains');

-- One row per SNMP object, or one row with an empty Nominator for every object of a family; no
-- family has both (which of the two an object would use depends on Nominator's declared type).
CREATE TABLE snmp (
  Family       TEXT NOT NULL,
  Nominator    INTEGER NOT NULL,
  MOF_Class    TEXT NOT NULL,
  MOF_Property TEXT NOT NULL,
  CONTEXT_Type TEXT NOT NULL,
  AD_Type      TEXT NOT NULL,
  ADWrite_Type TEXT NOT NULL
);
CREATE UNIQUE INDEX snmp_family_nominator ON snmp (Family, Nominator);
INSERT INTO snmp VALUES
  ('ksSystemGroup',     '', 'SwIdentity',      '',           'PERMIT_BOTH_CONTEXT', 'Allowed',        'AD0Only'),
  ('ksChassisSensors',  1,  'DiagSensor',      '',           'CHASSIS_CONTEXT',     'Allowed',        'Disallowed'),
  ('ksChassisSensors',  2,  'DiagSensor',      '',           'CHASSIS_CONTEXT',     'Allowed',        'Disallowed'),
  ('ksChassisSensors',  3,  'DiagSensor',      '',           'CHASSIS_CONTEXT',     'Allowed',        'Disallowed'),
  ('ksChassisSensors',  4,  'SwChassis',       'Power',      'CHASSIS_CONTEXT',     'AD0Only',        'AD0Only'),
  ('ksPortEntry',       1,  'PortState',       '',           'VF_CONTEXT',          'PortMember',     'PortMember'),
  ('ksPortEntry',       2,  'PortState',       'Persistent', 'VF_CONTEXT',          'PortMember',     'PortMember'),
  ('ksPortEntry',       3,  'PortSpeed',       '',           'VF_CONTEXT',          'PortMember',     'PortMember'),
  ('ksPortEntry',       4,  'PortLabel',       '',           'VF_CONTEXT',          'PortMember',     'PortMember'),
  ('ksPortEntry',       5,  'PortStats',       '',           'VF_CONTEXT',          'PortMember',     'Disallowed'),
  ('ksPortEntry',       6,  'PortStats',       'Reset',      'VF_CONTEXT',          'PortMember',     'PortMember'),
  ('ksPortEntry',       7,  'PortBuffer',      '',           'VF_CONTEXT',          'PortMember',     'PortMember'),
  ('ksFabricSwitches',  '', 'FrFabric',        '',           'VF_CONTEXT',          'Allowed',        'Disallowed'),
  ('ksDomainId',        '', 'FrDomain',        '',           'VF_CONTEXT',          'SwitchMember',   'SwitchMember'),
  ('ksZoneTables',      1,  'ZoneDatabase',    'Defined',    'VF_CONTEXT',          'Allowed',        'AD0Disallowed'),
  ('ksZoneTables',      2,  'ZoneDatabase',    'Effective',  'VF_CONTEXT',          'Allowed',        'AD0Disallowed'),
  ('ksZoneTables',      3,  'ZoneAlias',       '',           'VF_CONTEXT',          'Allowed',        'AD0Disallowed'),
  ('ksDeviceDirectory', '', 'FrDirectory',     '',           'VF_CONTEXT',          'Allowed',        'Disallowed'),
  ('ksEventTable',      '', 'LogEvent',        '',           'PERMIT_BOTH_CONTEXT', 'Allowed',        'Special'),
  ('ksTrapTargets',     '', 'MonSnmp',         'TrapTarget', 'CHASSIS_CONTEXT',     'AD0Only',        'AD0Only'),
  ('ksCommunities',     '', 'MonSnmp',         'Community',  'CHASSIS_CONTEXT',     'AD0Only',        'AD0Only'),
  ('ksLicenses',        1,  'LicKey',          '',           'CHASSIS_CONTEXT',     'Allowed',        'AD0Only'),
  ('ksLicenses',        2,  'LicPortPool',     '',           'CHASSIS_CONTEXT',     'Allowed',        'AD0Only'),
  ('ksFirmware',        1,  'FwImage',         '',           'CHASSIS_CONTEXT',     'Allowed',        'AD0Only'),
  ('ksFirmware',        2,  'FwSession',       '',           'CHASSIS_CONTEXT',     'Allowed',        'AD0Only'),
  ('ksFirmware',        3,  'FwHa',            '',           'CHASSIS_CONTEXT',     'Allowed',        'AD0Only'),
  ('ksUserTable',       '', 'AcctUser',        '',           'CHASSIS_CONTEXT',     'AD0Only',        'AD0Only'),
  ('ksFlowStats',       1,  'MonFlow',         '',           'VF_CONTEXT',          'SwitchMember',   'SwitchMember'),
  ('ksFlowStats',       2,  'MonFlow',         'Stats',      'VF_CONTEXT',          'SwitchMember',   'SwitchMember'),
  ('ksHealth',          '', 'MonHealth',       '',           'PERMIT_BOTH_CONTEXT', 'Allowed',        'PhysFabricOnly'),
  ('ksLogicalSwitches', '', 'SwLogicalSwitch', '',           'CHASSIS_CONTEXT',     'AD0Only',        'AD0Only'),
  ('ksAdminDomains',    '', 'SwAdminDomain',   '',           'VF_CONTEXT',          'AD0Only',        'AD0Only'),
  ('ksRoutes',          1,  'FrRoute',         '',           'VF_CONTEXT',          'PhysFabricOnly', 'PhysFabricOnly'),
  ('ksRoutes',          2,  'FrRoute',         'Static',     'VF_CONTEXT',          'PhysFabricOnly', 'PhysFabricOnly'),
  ('ksTrunks',          '', 'FrTrunk',         '',           'VF_CONTEXT',          'PortMember',     'PortMember'),
  ('ksSecPolicies',     '', 'SecPolicy',       '',           'VF_CONTEXT',          'AD0Only',        'AD0Only'),
  ('ksLegacyAgent',     '', 'SwFeature',       '',           'DEPRECATED',          'N/A',            'N/A'),
  ('ksDebugCounters',   '', 'DiagDebug',       '',           'DISALLOWED',          'N/A',            'N/A'),
  ('ksClock',           '', 'SwClock',         '',           'CHASSIS_CONTEXT',     'Allowed',        'AD0Only'),
  ('ksAgMapping',       '', 'SwAccessGateway', 'Mapping',    'VF_CONTEXT',          'SwitchMember',   'SwitchMember'),
  ('ksCapabilities',    '', 'SwFeature',       '',           'N/A',                 'Allowed',        'Disallowed'),
  ('ksSelfTests',       '', 'DiagSelfTest',    '',           'PERMIT_BOTH_CONTEXT', 'Allowed',        'Disallowed'),
  ('ksTraceSessions',   '', 'DiagTrace',       '',           'VF_CONTEXT',          'Allowed',        'Disallowed'),
  ('ksThresholds',      '', 'MonThreshold',    '',           'PERMIT_BOTH_CONTEXT', 'Allowed',        'AD0Only');

COMMIT;
