// The detail, totals and wage reports over the production records. The
// client's whole queries are opened query-only and its worker condition
// passes the search-condition check; the period's dates enter as checked
// date literals.
#include "production_reports.h"

#include "contract/date_literal.h"
#include "erp/data/client_text.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"
#include "wage_statements.h"
#include "worker_split.h"

namespace erp::gantor {

namespace {

using Rs = std::shared_ptr<data::Recordset>;

// A client-side, static, batch-optimistic recordset, disconnected when asked.
Rs OpenClient(const std::string& sql, const std::shared_ptr<data::Connection>& cn, int32_t options,
              bool disconnect = true) {
  // The client-side cursor holds the rows itself, which is what allows the connection to be
  // dropped. Rows added or changed afterwards stay in memory, as batch locking sends nothing to
  // the database until a batch update is asked for.
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->Open(Variant(sql), Variant(cn), data::adOpenStatic, data::adLockBatchOptimistic, options);
  if (disconnect) rs->SetActiveConnection(nullptr);
  return rs;
}

// Opened for its column layout; LineCopy appends the detail rows to the disconnected recordset,
// not to the table.
const char kDetailTemplate[] = "SELECT * FROM TEMPDAILYPSUM WHERE PARTNO=''";

// The columns a split copies from its input rows to the detail rows,
// resolved by name once per call.
class LineCopy {
 public:
  LineCopy(data::Recordset& in, data::Recordset& out, std::initializer_list<const char*> columns) {
    for (const char* c : columns) copy_.push_back({Index(in, c), Index(out, c)});
    copy_.push_back({Index(in, "UPRICEP"), Index(out, "UPRICE")});
    // The order must match the members of WorkerRow, which Append fills by position.
    for (const char* c : {"RECID", "PARTNO", "SN", "MONO", "QTY", "MANQTY", "EFFICIENCY"}) split_.push_back(Index(in, c));
    assqty_ = Index(out, "ASSQTY");
  }
  // Appends the detail row of the current input row, with its share.
  void Append(data::Recordset& in, data::Recordset& out, WorkerSplit& split) const {
    auto v = [&](size_t k) -> const Variant& { return in.Field(split_[k]).Value(); };
    const WorkerRow row{v(0), v(1), v(2), v(3), v(4), v(5), v(6)};
    out.AddNew();
    for (const auto& [from, to] : copy_) out.Field(to).SetValue(in.Field(from).Value());
    // Share counts the remainder down, so it must be called once for each input row, in split
    // order. QTY 10 with MANQTY 3 leaves remainder 1: the shares are 4, 3 and 3, each then
    // multiplied by the worker's efficiency.
    out.Field(assqty_).SetValue(split.Share(row));
  }

 private:
  static int Index(data::Recordset& rs, const char* name) {
    // Compares with the field's own spelling of its name, so a request in another letter case
    // still finds its position.
    const std::string& found = rs.Field(name).Name();  // raises 3265 when there is none
    for (int i = 0; i < rs.FieldCount(); ++i)
      if (rs.Field(i).Name() == found) return i;
    return 0;
  }
  std::vector<std::pair<int, int>> copy_;
  std::vector<int> split_;
  int assqty_ = 0;
};

// A period bound as its date literal. A value that is already a literal
// (handed back by an earlier call) is refused as such.
std::string PeriodBound(const Variant& v, const std::string& kind) {
  // GetPieceSalary writes its literals back into the caller's variables, so a second call with the
  // same variables would bring them in here. Text that is neither a date nor a literal falls
  // through to DateLiteral.
  if (v.IsString() && !vb::IsDate(v)) {
    const std::string text = v.ToString();
    bool literal = true;
    try {
      contract::CheckedDateLiteral(text, kind);
    } catch (const RuntimeError&) {
      literal = false;
    }
    if (literal && text.find_first_of("#'") != std::string::npos)
      Raise(kErrTypeMismatch, "Type mismatch: '" + text + "' is already a date literal; pass the date itself");
  }
  return contract::DateLiteral(v, kind);
}

}  // namespace

void CProductionDt::Describe(ClassBuilder<CProductionDt>& b) {
  b.name("CProductionDt");
  contract::DescribeContract(b);
  b.method("FetchProdRecDt", [](CProductionDt& o, Args& a) { return o.FetchProdRecDt(a[0].ToString()); });
  b.fails_with(contract::kNothing);
  b.method("GetPieceSalary", [](CProductionDt& o, Args& a) {
    // A Null condition becomes the empty string, for which WageWorkersSql adds no WHERE.
    return o.GetPieceSalary(a[0].IsNull() ? std::string() : a[0].ToString(), a[1], a[2]);
  });
  b.fails_with(contract::kNothing);
}

Variant CProductionDt::FetchProdRecDt(const std::string& sql) {
  return Trapped(
      [&]() -> Variant {
        err.Clear();
        Op op;
        OpenIfClosed(op);
        Rs detail = OpenClient(kDetailTemplate, op.cn, -1);
        Rs in = OpenClient(sql, op.cn, data::adCmdQueryOnly);
        // Replaces the order of the client's query. WorkerSplit sees a new line whenever the key
        // changes, so scattered rows of one line would restart its remainder and hand out extra
        // units.
        in->SetSort(kSplitOrder);
        if (!in->EOF()) in->MoveFirst();
        WorkerSplit split;
        // Resolves the columns even when there are no rows, so a client query that lacks one of
        // them fails here.
        const LineCopy copy(*in, *detail,
                            {"RECID", "WORKDT", "DEPTNO", "DEPTNM", "EMPLOYEEID", "EMPLOYEENO", "CCNAME", "EFFICIENCY",
                             "MONO", "PARTNO", "PARTNM", "SN", "ROUTENM", "HQTY", "NOTES"});
        for (; !in->EOF(); in->MoveNext()) {
          DoEvents();
          copy.Append(*in, *detail, split);
        }
        in->Close();
        detail->SetSort("DEPTNO,EMPLOYEENO,WORKDT");
        // EOF and BOF are both true only for an empty recordset, on which MoveFirst would raise an
        // error.
        if (!detail->EOF() || !detail->BOF()) detail->MoveFirst();
        op.cn->Close();
        return Variant(detail);
      },
      contract::kNothing);
}

// Lists the workers with a salary of 0, splits the period's lines into shares, then sums price
// times share for each listed worker. The condition narrows only the workers: the lines are split
// among everyone who shared them, because leaving out a worker's rows would move the remainder to
// others.
Variant CProductionDt::GetPieceSalary(const std::string& where, Variant& from, Variant& to) {
  return Trapped(
      [&]() -> Variant {
        err.Clear();
        InitOnce();
        Op op;
        OpenIfClosed(op);
        const std::string first = PeriodBound(from, system_database);
        const std::string last = PeriodBound(to, system_database);
        // Both bounds are converted before either is handed back, so a refused second date leaves
        // the first variable as it was.
        from = Variant(first);
        to = Variant(last);
        Rs wages = OpenClient(
            "SELECT  EMPLOYEEID, EMPLOYEENO, CCNAME,DEPTNO, DEPTNM,QTY AS SALARY FROM  TEMPDAILYPSUM WHERE "
            "EMPLOYEEID=''",
            op.cn, -1);
        Rs lines = OpenClient(kDetailTemplate, op.cn, -1);
        // Must come before WageWorkersSql, which appends the condition to the statement as plain
        // text.
        data::CheckSearchCondition(where);
        Rs workers = OpenClient(WageWorkersSql(where), op.cn, data::adCmdQueryOnly);
        // Without workers the period is never read, but from and to already hold their literals.
        if (workers->EOF()) {
          workers->Close();
          op.cn->Close();
          return Variant(wages->Clone());
        }
        for (; !workers->EOF(); workers->MoveNext()) {
          wages->AddNew();
          for (const char* c : {"EMPLOYEEID", "EMPLOYEENO", "CCNAME", "DEPTNO", "DEPTNM"})
            wages->Field(c).SetValue(workers->Field(c).Value());
          // The sum below starts from this value; a Null here would make the whole salary Null.
          wages->Field("SALARY").SetValue(Variant(0));
        }
        workers->Close();

        Rs period = OpenClient(WagePeriodSql(first, last), op.cn, -1, /*disconnect=*/false);
        if (!wages->EOF() || !wages->BOF()) wages->MoveFirst();
        period->SetSort(kSplitOrder);
        if (!period->EOF()) period->MoveFirst();
        WorkerSplit split;
        const LineCopy copy(*period, *lines,
                            {"RECID", "WORKDT", "DEPTNO", "EMPLOYEEID", "EMPLOYEENO", "CCNAME", "EFFICIENCY", "MONO",
                             "PARTNO", "SN", "HQTY"});
        for (; !period->EOF(); period->MoveNext()) {
          DoEvents();
          copy.Append(*period, *lines, split);
        }
        period->Close();
        // Brings each worker's lines together, which both the search and the walk over
        // neighbouring rows below depend on.
        lines->SetSort("EMPLOYEEID");

        ObjectPtr services = Services();
        // Needs no test for an empty recordset, since the return above has dealt with having no
        // workers.
        for (wages->MoveFirst(); !wages->EOF(); wages->MoveNext()) {
          const Variant id = wages->Field("EMPLOYEEID").Value();
          Args find{Variant(id.IsNull() ? std::string() : id.ToString()), Variant("EMPLOYEEID"), Variant(lines),
                    Variant(int16_t{1})};
          if (!services->Call("HalfFind", find).ToBool()) {
            wages->Field("SALARY").SetValue(Variant(0));
            continue;
          }
          // The search may land on any of the worker's lines, so the loop steps back past the
          // first of them. With lines at rows 4 to 6 and a hit on 5, it stops on row 3.
          auto same = [&] { return vb::Truth(vb::Compare(lines->Field("EMPLOYEEID").Value(), id, vb::Cmp::Eq)); };
          while (!lines->BOF() && same()) lines->MovePrevious();
          // Returns to the worker's first line, also when the walk back ran to BOF.
          lines->MoveNext();
          Variant salary = wages->Field("SALARY").Value();
          // Adds UPRICE times ASSQTY: 4 units at 0.5 and 10 at 0.2 give 2 + 2 = 4. A Null price or
          // share makes the worker's salary Null.
          for (; !lines->EOF() && same(); lines->MoveNext())
            salary = vb::Add(salary, vb::Mul(lines->Field("UPRICE").Value(), lines->Field("ASSQTY").Value()));
          wages->Field("SALARY").SetValue(salary);
        }
        wages->SetSort("DEPTNO,EMPLOYEENO");
        wages->MoveFirst();
        op.cn->Close();
        return Variant(wages);
      },
      contract::kNothing);
}

void CProdDTTtl::Describe(ClassBuilder<CProdDTTtl>& b) {
  b.name("CProdDTTtl");
  contract::DescribeContract(b);
  b.method("FetchProdRecTtl", [](CProdDTTtl& o, Args& a) { return o.FetchProdRecTtl(a[0].ToString()); });
  b.fails_with(contract::kNothing);
}

// The client's query must supply MONO, PARTNO, SN and a MANQTY column, which is overwritten in the
// disconnected copy only. Each row costs one count query, so the connection stays open until the
// loop ends.
Variant CProdDTTtl::FetchProdRecTtl(const std::string& sql) {
  return Trapped(
      [&]() -> Variant {
        err.Clear();
        Op op;
        OpenIfClosed(op);
        Rs rows = OpenClient(sql, op.cn, data::adCmdQueryOnly);
        if (!rows->EOF()) rows->MoveFirst();
        for (; !rows->EOF(); rows->MoveNext()) {
          DoEvents();
          // The workers of the line's own record in the line's group, per
          // worker and line pair; the step must read as a number.
          auto& count = Query(
              op, Fill("Select Count(MRECPMAN.EMPLOYEEID) As Qty From MRECPMAN INNER JOIN MRECPDT ON "
                       "MRECPMAN.GROUPID=MRECPDT.GROUPID AND MRECPMAN.RECID=MRECPDT.RECID "
                       " Where MRECPDT.MONO='{0}' AND MRECPDT.PARTNO='{1}' AND MRECPDT.SN={2:n}",
                       {rows->Field("MONO").Value(), rows->Field("PARTNO").Value(), rows->Field("SN").Value()}));
          // A count without Group By returns a row even when nothing matches, so such a line gets
          // 0 instead of keeping the client's value. Three workers joined to two matching lines
          // count as 6.
          if (!count.EOF()) rows->Field("MANQTY").SetValue(count.Field("Qty").Value());
          count.Close();
        }
        if (!rows->EOF() || !rows->BOF()) rows->MoveFirst();
        op.cn->Close();
        return Variant(rows);
      },
      contract::kNothing);
}

}  // namespace erp::gantor
