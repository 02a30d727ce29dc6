select e.ename, d.dname from emp e, dept d where e.deptno = d.deptno and e.sal > (select avg(sal) from emp) order by e.ename;
update emp set sal = sal * 1.05 where deptno = 10;
select q'[it's]' from dual;
create or replace procedure raise_all(p_pct in number) is
  v_count number := 0;
  v_department_name varchar2(30);
begin
  update emp set sal = sal * (1 + p_pct / 100) where deptno = 10;
  if sql%rowcount > 0 then v_count := sql%rowcount; end if;
end;
/
