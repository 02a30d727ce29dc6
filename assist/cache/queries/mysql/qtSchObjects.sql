-- Extended objects of a schema that the name catalogue does not hold (events): name, kind,
-- id (none), creation and change time, comment.
SELECT EVENT_NAME, 'EVENT', NULL, CREATED, LAST_ALTERED, EVENT_COMMENT
  FROM information_schema.EVENTS WHERE EVENT_SCHEMA = :SCHEMA_NAME
