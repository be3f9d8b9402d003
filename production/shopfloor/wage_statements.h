// The statements of the piece-rate wages, in one place for the report and
// for the benchmark that times the report against reading them.
#pragma once

#include <string>

namespace erp::gantor {

// The workers who filed production records, narrowed by the client's
// search condition when there is one.
inline std::string WageWorkersSql(const std::string& where) {
  return "SELECT  DISTINCT EMPLOYEES.EMPLOYEEID, EMPLOYEES.EMPLOYEENO,EMPLOYEES.CCNAME,EMPLOYEES.DEPTNO, "
         "EMPLOYEES.DEPTNM FROM  (EMPLOYEES LEFT JOIN HROUTWORK ON EMPLOYEES.EMPLOYEEID=HROUTWORK.EMPLOYEEID) "
         "INNER JOIN MRECPMAN ON EMPLOYEES.EMPLOYEEID=MRECPMAN.EMPLOYEEID" +
         (where.empty() ? std::string() : " WHERE " + where);
}

// The record lines of the period from `first` to `last` (date literals),
// each with its record's worker count, by department, worker and day.
inline std::string WagePeriodSql(const std::string& first, const std::string& last) {
  return "SELECT MRECPHD.RECID,MRECPHD.WORKDT, EMPLOYEES.DEPTNO, EMPLOYEES.DEPTNM,  MRECPMAN.EMPLOYEEID, "
         "EMPLOYEES.EMPLOYEENO, EMPLOYEES.CCNAME,MRECPMAN.EFFICIENCY, MRECPDT.MONO, MRECPDT.PARTNO,PARTS.PARTNM, "
         "MRECPDT.SN, MRECPDT.ROUTENM, PROUTES.UPRICEP,MRECPDT.QTY, MRECPDT.HQTY, MRECPDT.NOTES,"
         "(SELECT COUNT(MANCOUNT.EMPLOYEEID) AS A1 FROM MRECPMAN AS MANCOUNT INNER JOIN MRECPHD AS A2 ON "
         "MANCOUNT.RECID=A2.RECID WHERE MANCOUNT.RECID=MRECPHD.RECID ) AS MANQTY"
         " FROM  ((((MRECPHD INNER JOIN MRECPMAN ON MRECPHD.RECID = MRECPMAN.RECID) INNER JOIN MRECPDT ON "
         "(MRECPHD.RECID = MRECPDT.RECID)) "
         " LEFT JOIN PARTS ON (MRECPDT.PARTNO=PARTS.PARTNO)) INNER JOIN PROUTES ON "
         "(MRECPDT.ROUTENO=PROUTES.ROUTENO)) LEFT JOIN EMPLOYEES ON MRECPMAN.EMPLOYEEID=EMPLOYEES.EMPLOYEEID"
         " WHERE  MRECPHD.WORKDT>=" +
         first + " And MRECPHD.WORKDT<=" + last + " ORDER BY EMPLOYEES.DEPTNO,MRECPMAN.EMPLOYEEID,MRECPHD.WORKDT";
}

}  // namespace erp::gantor
