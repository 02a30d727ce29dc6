-- caption: (header)
-- qType: 3
SET check_function_bodies = false;$\n{}$
