SELECT PARSENAME(s.base_object_name, 1),
       CASE o.type WHEN 'U' THEN 'TA' WHEN 'V' THEN 'VI' ELSE o.type END, o.object_id,
       PARSENAME(s.base_object_name, 2)
  FROM /*db.*/sys.synonyms s LEFT JOIN /*db.*/sys.objects o ON o.object_id = OBJECT_ID(s.base_object_name)
 WHERE s.object_id = :OBJECT_ID
