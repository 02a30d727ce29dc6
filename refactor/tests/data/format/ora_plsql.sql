declare
  v_total number := 0;
  v_name varchar2(30);
begin
  for r in (select ename, sal from emp where deptno = 10) loop
    if r.sal > 3000 then v_total := v_total + r.sal; elsif r.sal > 1000 then v_total := v_total + 1; else null; end if;
  end loop;
  while v_total > 100 loop v_total := v_total / 2; end loop;
  loop exit when v_total < 10; v_total := v_total - 10; end loop;
  select ename into v_name from emp where empno = 7839 for update;
exception
  when no_data_found then dbms_output.put_line('none');
  when others then raise;
end;
/
