select to_char(sysdate, 'yyyy') from dual where x = :bind;
begin
  dbms_output.put_line('\xe5\x90\x8d\xe5\x89\x8d');
end;
select "Name\xc3\xa9" from t;
