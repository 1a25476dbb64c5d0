-- Sample dynamic permission database: the access of the user-defined roles, one row per class and
-- property of the static sample.  The library reads it at /etc/kestos/rbac/dynamic.
--
-- Column RoleN belongs to the user-defined role whose group id is 700 + N:
--   Role1 netops (701), Role2 storageops (702), Role3 helpdesk (703).  See group in this folder.
-- Cells as in the static database, plus "I": the role has no entry of its own here (it is refused
--   and the listings leave it out).  A class and property without a row here would be permitted to
--   every user-defined role, so every row of mof has one.

BEGIN;

CREATE TABLE udrole (
  Class_Name TEXT NOT NULL,
  Class      TEXT NOT NULL,
  Property   TEXT NOT NULL,
  Class_ID   INTEGER NOT NULL,
  Role1      TEXT NOT NULL,
  Role2      TEXT NOT NULL,
  Role3      TEXT NOT NULL
);
CREATE UNIQUE INDEX udrole_class_property ON udrole (Class, Property);

-- Diagnostics
INSERT INTO udrole VALUES
  ('Self test',               'DiagSelfTest',    '',          101, 'OM', 'O', 'O'),
  ('Self test: Run',          'DiagSelfTest',    'Run',       101, 'OM', 'N', 'N'),
  ('Self test: Report',       'DiagSelfTest',    'Report',    101, 'OM', 'O', 'O'),
  ('Self test: Post',         'DiagSelfTest',    'Post',      101, 'OM', 'O', 'O'),
  ('Loopback test',           'DiagLoopback',    '',          102, 'OM', 'O', 'O'),
  ('Loopback test: Pattern',  'DiagLoopback',    'Pattern',   102, 'OM', 'O', 'O'),
  ('Loopback test: Cable',    'DiagLoopback',    'Cable',     102, 'OM', 'O', 'O'),
  ('Frame trace',             'DiagTrace',       '',          103, 'OM', 'O', 'O'),
  ('Frame trace: Capture',    'DiagTrace',       'Capture',   103, 'OM', 'N', 'N'),
  ('Frame trace: Route',      'DiagTrace',       'Route',     103, 'OM', 'O', 'O'),
  ('Support data',            'DiagSupportData', '',          104, 'OM', 'O', 'O'),
  ('Support data: Collect',   'DiagSupportData', 'Collect',   104, 'OM', 'N', 'N'),
  ('Support data: CoreFiles', 'DiagSupportData', 'CoreFiles', 104, 'O',  'N', 'N'),
  ('Environment sensors',     'DiagSensor',      '',          105, 'O',  'O', 'O'),
  ('Engineering debug',       'DiagDebug',       '',          106, 'N',  'N', 'N');

-- Zoning
INSERT INTO udrole VALUES
  ('Zone database',              'ZoneDatabase',      '',            107, 'O', 'OM', 'O'),
  ('Zone database: Defined',     'ZoneDatabase',      'Defined',     107, 'O', 'OM', 'O'),
  ('Zone database: Effective',   'ZoneDatabase',      'Effective',   107, 'O', 'OM', 'O'),
  ('Zone database: Transaction', 'ZoneDatabase',      'Transaction', 107, 'N', 'OM', 'N'),
  ('Zone alias',                 'ZoneAlias',         '',            108, 'O', 'OM', 'O'),
  ('Zone alias: Member',         'ZoneAlias',         'Member',      108, 'O', 'OM', 'O'),
  ('Zone plan',                  'ZonePlan',          '',            109, 'O', 'OM', 'O'),
  ('Zone plan: Activation',      'ZonePlan',          'Activation',  109, 'N', 'OM', 'N'),
  ('Default zone access',        'ZoneDefaultAccess', '',            110, 'O', 'OM', 'O'),
  ('Peer zone',                  'ZonePeer',          '',            111, 'O', 'OM', 'O'),
  ('Peer zone: Principal',       'ZonePeer',          'Principal',   111, 'O', 'OM', 'O'),
  ('Zone export',                'ZoneExport',        '',            112, 'N', 'OM', 'N');

-- Security
INSERT INTO udrole VALUES
  ('Security policy',               'SecPolicy',      '',               113, 'N', 'N', 'I'),
  ('Security policy: Active',       'SecPolicy',      'Active',         113, 'N', 'N', 'I'),
  ('Security policy: Defined',      'SecPolicy',      'Defined',        113, 'N', 'N', 'I'),
  ('Security policy: Banner',       'SecPolicy',      'Banner',         113, 'O', 'O', 'O'),
  ('Certificates',                  'SecCertificate', '',               114, 'N', 'N', 'I'),
  ('Certificates: PrivateKey',      'SecCertificate', 'PrivateKey',     114, 'N', 'N', 'N'),
  ('Certificates: Request',         'SecCertificate', 'Request',        114, 'N', 'N', 'I'),
  ('Cryptographic mode',            'SecCrypto',      '',               115, 'N', 'N', 'I'),
  ('Cryptographic mode: Fips',      'SecCrypto',      'Fips',           115, 'N', 'N', 'N'),
  ('Cryptographic mode: Ciphers',   'SecCrypto',      'Ciphers',        115, 'N', 'N', 'I'),
  ('Authentication servers',        'SecAuthServer',  '',               116, 'N', 'N', 'I'),
  ('Authentication servers: Order', 'SecAuthServer',  'Order',          116, 'N', 'N', 'I'),
  ('Secure shell',                  'SecSsh',         '',               117, 'N', 'N', 'I'),
  ('Secure shell: HostKey',         'SecSsh',         'HostKey',        117, 'N', 'N', 'I'),
  ('Secure shell: AuthorizedKeys',  'SecSsh',         'AuthorizedKeys', 117, 'N', 'N', 'N'),
  ('Link secrets',                  'SecSecret',      '',               118, 'N', 'N', 'N'),
  ('IP filter',                     'SecIpFilter',    '',               119, 'N', 'N', 'I'),
  ('IP filter: Rule',               'SecIpFilter',    'Rule',           119, 'N', 'N', 'I');

-- FabricRouting
INSERT INTO udrole VALUES
  ('Routes',                     'FrRoute',      '',          120, 'OM', 'O', 'O'),
  ('Routes: Static',             'FrRoute',      'Static',    120, 'OM', 'O', 'O'),
  ('Domain id',                  'FrDomain',     '',          121, 'OM', 'O', 'O'),
  ('Domain id: Insistent',       'FrDomain',     'Insistent', 121, 'OM', 'O', 'O'),
  ('Trunking',                   'FrTrunk',      '',          122, 'OM', 'O', 'O'),
  ('Trunking: Members',          'FrTrunk',      'Members',   122, 'OM', 'O', 'O'),
  ('Path selection',             'FrPathPolicy', '',          123, 'OM', 'O', 'O'),
  ('Edge fabric',                'FrEdge',       '',          124, 'OM', 'O', 'O'),
  ('Edge fabric: Import',        'FrEdge',       'Import',    124, 'OM', 'O', 'O'),
  ('Edge fabric: Export',        'FrEdge',       'Export',    124, 'OM', 'O', 'O'),
  ('Backbone fabric',            'FrBackbone',   '',          125, 'OM', 'O', 'O'),
  ('Device directory',           'FrDirectory',  '',          126, 'O',  'O', 'O'),
  ('Fabric membership',          'FrFabric',     '',          127, 'OM', 'O', 'O'),
  ('Fabric membership: Rebuild', 'FrFabric',     'Rebuild',   127, 'M',  'N', 'N');

-- PortConfig
INSERT INTO udrole VALUES
  ('Port state',                  'PortState',  '',           128, 'OM', 'O',  'O'),
  ('Port state: Persistent',      'PortState',  'Persistent', 128, 'OM', 'O',  'O'),
  ('Port speed',                  'PortSpeed',  '',           129, 'OM', 'O',  'O'),
  ('Port speed: Fec',             'PortSpeed',  'Fec',        129, 'OM', 'O',  'O'),
  ('Port speed: Qos',             'PortSpeed',  'Qos',        129, 'OM', 'O',  'O'),
  ('Port label',                  'PortLabel',  '',           130, 'OM', 'OM', 'O'),
  ('Port buffers',                'PortBuffer', '',           131, 'OM', 'O',  'O'),
  ('Port mirroring',              'PortMirror', '',           132, 'OM', 'O',  'O'),
  ('Port virtualisation',         'PortNpiv',   '',           133, 'OM', 'O',  'O'),
  ('Port virtualisation: Logins', 'PortNpiv',   'Logins',     133, 'OM', 'O',  'O'),
  ('Port statistics',             'PortStats',  '',           134, 'OM', 'O',  'O'),
  ('Port statistics: Reset',      'PortStats',  'Reset',      134, 'M',  'N',  'N');

-- SwitchConfig
INSERT INTO udrole VALUES
  ('Switch identity',              'SwIdentity',      '',         135, 'O', 'O', 'O'),
  ('Switch identity: Name',        'SwIdentity',      'Name',     135, 'O', 'O', 'O'),
  ('Switch identity: State',       'SwIdentity',      'State',    135, 'O', 'O', 'O'),
  ('Clock',                        'SwClock',         '',         136, 'O', 'O', 'O'),
  ('Clock: TimeZone',              'SwClock',         'TimeZone', 136, 'O', 'O', 'O'),
  ('Clock: Ntp',                   'SwClock',         'Ntp',      136, 'O', 'O', 'O'),
  ('Management network',           'SwNetwork',       '',         137, 'O', 'O', 'O'),
  ('Management network: Dns',      'SwNetwork',       'Dns',      137, 'O', 'O', 'O'),
  ('Chassis',                      'SwChassis',       '',         138, 'O', 'O', 'O'),
  ('Chassis: Power',               'SwChassis',       'Power',    138, 'N', 'N', 'N'),
  ('Logical switches',             'SwLogicalSwitch', '',         139, 'O', 'O', 'O'),
  ('Logical switches: Ports',      'SwLogicalSwitch', 'Ports',    139, 'O', 'O', 'O'),
  ('Admin domains',                'SwAdminDomain',   '',         140, 'O', 'O', 'O'),
  ('Admin domains: Select',        'SwAdminDomain',   'Select',   140, 'O', 'O', 'O'),
  ('Configuration file',           'SwConfigFile',    '',         141, 'O', 'O', 'O'),
  ('Configuration file: Transfer', 'SwConfigFile',    'Transfer', 141, 'N', 'N', 'N'),
  ('Access gateway',               'SwAccessGateway', '',         142, 'O', 'O', 'O'),
  ('Access gateway: Mapping',      'SwAccessGateway', 'Mapping',  142, 'O', 'O', 'O'),
  ('Feature switches',             'SwFeature',       '',         143, 'O', 'O', 'O');

-- Licensing
INSERT INTO udrole VALUES
  ('License keys',        'LicKey',      '',      144, 'O', 'O', 'I'),
  ('License keys: Trial', 'LicKey',      'Trial', 144, 'O', 'O', 'I'),
  ('Port license pool',   'LicPortPool', '',      145, 'O', 'O', 'I');

-- Logging
INSERT INTO udrole VALUES
  ('Syslog servers',         'LogSyslog', '',          146, 'O', 'O', 'O'),
  ('Audit log',              'LogAudit',  '',          147, 'N', 'N', 'N'),
  ('Audit log: Filter',      'LogAudit',  'Filter',    147, 'N', 'N', 'N'),
  ('Event log',              'LogEvent',  '',          148, 'O', 'O', 'O'),
  ('Event log: Clear',       'LogEvent',  'Clear',     148, 'M', 'N', 'N'),
  ('Event log: Severity',    'LogEvent',  'Severity',  148, 'O', 'O', 'O'),
  ('Event log: Retention',   'LogEvent',  'Retention', 148, 'O', 'O', 'O'),
  ('Trace buffers',          'LogTrace',  '',          149, 'O', 'O', 'O'),
  ('Trace buffers: Console', 'LogTrace',  'Console',   149, 'O', 'O', 'O');

-- Monitoring
INSERT INTO udrole VALUES
  ('Thresholds',                    'MonThreshold',   '',           150, 'OM', 'OM', 'O'),
  ('Thresholds: Policy',            'MonThreshold',   'Policy',     150, 'OM', 'OM', 'O'),
  ('Performance counters',          'MonPerformance', '',           151, 'OM', 'OM', 'O'),
  ('Performance counters: Reset',   'MonPerformance', 'Reset',      151, 'M',  'M',  'N'),
  ('Performance counters: Latency', 'MonPerformance', 'Latency',    151, 'OM', 'OM', 'O'),
  ('Flows',                         'MonFlow',        '',           152, 'OM', 'OM', 'O'),
  ('Flows: Stats',                  'MonFlow',        'Stats',      152, 'OM', 'OM', 'O'),
  ('Switch health',                 'MonHealth',      '',           153, 'O',  'O',  'O'),
  ('Switch health: Policy',         'MonHealth',      'Policy',     153, 'OM', 'OM', 'O'),
  ('Switch health: Alert',          'MonHealth',      'Alert',      153, 'OM', 'OM', 'O'),
  ('SNMP agent',                    'MonSnmp',        '',           154, 'OM', 'OM', 'O'),
  ('SNMP agent: Community',         'MonSnmp',        'Community',  154, 'N',  'N',  'N'),
  ('SNMP agent: TrapTarget',        'MonSnmp',        'TrapTarget', 154, 'OM', 'OM', 'O'),
  ('SNMP agent: User',              'MonSnmp',        'User',       154, 'N',  'N',  'N');

-- Firmware
INSERT INTO udrole VALUES
  ('Firmware image',              'FwImage',   '',         155, 'O', 'N', 'I'),
  ('Firmware image: Install',     'FwImage',   'Install',  155, 'N', 'N', 'N'),
  ('Firmware session',            'FwSession', '',         156, 'O', 'N', 'I'),
  ('Firmware session: Commit',    'FwSession', 'Commit',   156, 'N', 'N', 'N'),
  ('High availability',           'FwHa',      '',         157, 'O', 'N', 'I'),
  ('High availability: Failover', 'FwHa',      'Failover', 157, 'N', 'N', 'N'),
  ('Boot',                        'FwBoot',    '',         158, 'O', 'N', 'I'),
  ('Boot: Params',                'FwBoot',    'Params',   158, 'N', 'N', 'N');

-- Accounts
INSERT INTO udrole VALUES
  ('User accounts',        'AcctUser',     '',       159, 'N', 'N', 'N'),
  ('User accounts: Lock',  'AcctUser',     'Lock',   159, 'N', 'N', 'N'),
  ('Roles',                'AcctRole',     '',       160, 'N', 'N', 'N'),
  ('Passwords',            'AcctPassword', '',       161, 'N', 'N', 'N'),
  ('Passwords: Own',       'AcctPassword', 'Own',    161, 'M', 'M', 'M'),
  ('Passwords: Policy',    'AcctPassword', 'Policy', 161, 'N', 'N', 'N'),
  ('Login sessions',       'AcctSession',  '',       162, 'O', 'O', 'O'),
  ('Login sessions: Kill', 'AcctSession',  'Kill',   162, 'N', 'N', 'N'),
  ('Caller identity',      'AcctIdentity', '',       163, 'O', 'O', 'O');

COMMIT;
