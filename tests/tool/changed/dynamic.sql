-- helpdesk (Role3) gains writing the self-test SNMP object: DiagSelfTest's class row, which no
-- command names.
UPDATE udrole SET Role3 = 'OM' WHERE Class = 'DiagSelfTest' AND Property = '';
