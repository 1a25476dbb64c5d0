-- The hostile copy of the sample that rbac report is tested against, applied after the sample's
-- own SQL: markup where the page shows a database's text.  A help text that is a script, and a
-- functional area that is an image whose error handler would run (lint reports the area, so its
-- finding carries the text too).
UPDATE cli SET Help = '<script>document.title="injected"</script>'
  WHERE Command_Name = 'zone-define' AND Option = '';
UPDATE cli SET Functional_Area = '<img src=x onerror="document.title=''injected''">'
  WHERE Command_Name = 'zone-stats';
-- A help text with a byte that is not UTF-8 and a control character: the page shows U+FFFD and
-- the control character escaped, so it stays a valid UTF-8 page.
UPDATE cli SET Help = CAST('List zones ' || X'FF' || ' and' || char(27) || '[2J more' AS TEXT)
  WHERE Command_Name = 'zone-list' AND Option = '';
