select e.ename, d.dname from emp e, dept d where e.deptno = d.deptno and e.sal > (select avg(sal) from emp) order by e.ename;
update emp set sal = sal * 1.05 where deptno = 10;
select q'[it's]' from dual;
