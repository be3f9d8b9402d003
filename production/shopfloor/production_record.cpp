// The production record tables and the header's whole-record operations.
#include "production_record.h"

#include "erp/collection.h"

namespace erp::gantor {

using contract::kFailed;
using contract::kOk;

namespace {
// Ties three tables together by RECID: one header, its workers and its output lines. Read2 joins
// them into one row, Insert2 prepares its inserts before one transaction writes them, and Delete2
// removes a line and, after the last one, the rest of the record. These three take their keys as
// record, worker, order, part, step. CMRecPMan and CMRecPDt number their slots by their own key
// lists, so the same {n} can mean another column there.
const char kProgram[] = "HR021DPREC";
// The owner rule of workers and lines reads the record's header.
const char kHeaderOwner[] = "Select MRECPHD.*  From MRECPHD WHERE RECID='{0}' ";
// An output line of the record: order {2}, part {3}, step {4} (Insert2's keys).
const char kLineOfRecord[] = "  AND MONO='{2}' And PARTNO='{3}' AND ROUTENO='{4}'";
}  // namespace

const contract::TableDef& CMRecPHD::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyTable("CMRecPHD", "MRECPHD", "RECID", "cRecID", kProgram);
    d.insert.exists = "Select top 1 * From MRECPHD where RECID='{0}'";
    d.insert.refusal = contract::InsertRefusal::CopyRights;
    d.remove.trim = {0};
    // Removes header, workers and lines together, whatever lines are left. Delete2 does not use
    // this list: it starts from a single line.
    d.remove.statements = {"Delete From MRECPHD Where RECID='{0}'", "Delete From MRECPMAN WHERE RECID='{0}'",
                           "Delete From MRECPDT WHERE RECID='{0}'"};
    return d;
  }();
  return def;
}

void CMRecPHD::Describe(ClassBuilder<CMRecPHD>& b) {
  b.name("CMRecPHD");
  contract::DescribeContract(b);
  // Takes the five leading arguments as the key list, so the collections of Read2 and Insert2
  // begin at a[5].
  auto keys5 = [](Args& a) { return std::vector<Variant>{a[0], a[1], a[2], a[3], a[4]}; };
  b.method("Read", [](CMRecPHD& o, Args& a) { return o.Read({a[0]}, a[1], a[2]); });
  // (cRecID, cEmployeeID, cMONO, cPartNO, cRouteNO, colFieldName, colFieldValue)
  b.method("Read2", [keys5](CMRecPHD& o, Args& a) { return o.Read2(keys5(a), a[5], a[6]); });
  b.method("Update", [](CMRecPHD& o, Args& a) { return o.Update({a[0]}, a[1], a[2], ""); });
  b.method("Insert", [](CMRecPHD& o, Args& a) { return o.Insert({a[0]}, a[1], a[2]); });
  // (cRecID, cEmployeeID, cMONO, cPartNO, cRouteNO, header pair, worker pair, line pair)
  b.method("Insert2", [keys5](CMRecPHD& o, Args& a) {
    return o.Insert2(keys5(a), {a[5], a[6], a[7], a[8], a[9], a[10]});
  });
  b.method("Delete", [](CMRecPHD& o, Args& a) { return o.Delete({a[0]}); });
  b.method("Delete2", [keys5](CMRecPHD& o, Args& a) { return o.Delete2(keys5(a)); });
}

// The joins are all inner, so the row is found only when header, worker, line and the line's part
// all exist. A missing row still returns kOk: the caller learns of it from the message, and names
// and values keep what they held.
Variant CMRecPHD::Read2(const std::vector<Variant>& keys, Variant& names, Variant& values) {
  return Trapped([&] {
    Prologue();
    Op op;
    OpenIfClosed(op);
    auto& rs = Query(
        op, Fill("Select MRECPHD.WORKDT ,MRECPHD.DEPTNO,MRECPHD.DEPTNM ,MRECPMAN.EMPLOYEENO ,MRECPMAN.EMPLOYEENM "
                 ",MRECPDT.MONO,MRECPDT.PARTNO,PARTS.PARTNM,MRECPDT.SN ,MRECPDT.ROUTENM,MRECPDT.QTY,MRECPDT.HQTY,"
                 "MRECPDT.NOTES , MRECPHD.RECID,MRECPMAN.EMPLOYEEID,MRECPDT.ROUTENO,MRECPDT.ADDBY,MRECPDT.ADDDT,"
                 "MRECPDT.EDITBY,MRECPDT.EDITDT"
                 " From (((MRECPHD Inner Join MRECPMAN ON (MRECPHD.RECID=MRECPMAN.RECID)) Inner Join MRECPDT ON "
                 "(MRECPMAN.RECID=MRECPDT.RECID) ) Inner Join PARTS ON  MRECPDT.PARTNO=PARTS.PARTNO)"
                 " Where MRECPHD.RECID='{0}' And MRECPMAN.EMPLOYEEID='{1}' And MRECPDT.MONO='{2}' And "
                 "MRECPDT.PARTNO='{3}' And MRECPDT.ROUTENO='{4}'",
                 keys));
    if (rs.EOF()) {
      Message(contract::kMsgNotFound);
    } else {
      // Filled before they are handed over, so an error while copying the row leaves the caller's
      // two variables untouched.
      Variant n(Collection::New()), v(Collection::New());
      contract::AppendFirstRow(rs, n, v);
      names = n;
      values = v;
    }
    rs.Close();
    op.cn->Close();
    return kOk;
  });
}

// The collections come as name and value pairs: header in c[0] and c[1], worker in c[2] and c[3],
// line in c[4] and c[5]. With the first two pairs empty, only the line is tested and inserted,
// which adds a line to a record that is already there.
Variant CMRecPHD::Insert2(const std::vector<Variant>& keys, const std::vector<Variant>& c) {
  struct Row {
    const char* table;
    std::string exists;
    // A reference into the caller's vector, as is values below, so a Row must not outlive the
    // call.
    const Variant& names;
    const Variant& values;
    bool always;
  };
  const Row rows[] = {
      {"MRECPHD", "Select top 1 * From MRECPHD where RECID='{0}'", c[0], c[1], false},
      {"MRECPMAN", "Select MRECPMAN.*  From MRECPMAN WHERE RECID='{0}' AND MRECPMAN.EMPLOYEEID='{1}'", c[2], c[3],
       false},
      {"MRECPDT", std::string("Select MRECPDT.*  From MRECPDT WHERE RECID='{0}'") + kLineOfRecord, c[4], c[5], true},
  };
  return Trapped([&] {
    Prologue();
    // Each pair may be empty, but its two collections must match.
    for (const auto& r : rows)
      if (AsCollection(r.names)->Count() != AsCollection(r.values)->Count()) Refuse(contract::kMsgFieldsMismatch);
    Op op;
    RequireRight(op, kProgram, contract::Right::Insert, "", 0, true);
    OpenIfClosed(op);
    // Every existence test and statement first; nothing is written before.
    std::vector<std::string> statements;
    for (const auto& r : rows) {
      // An empty header or worker pair skips its existence test as well; otherwise adding a line
      // to an existing record would be refused because its header exists.
      if (!r.always && AsCollection(r.names)->Count() == 0) continue;
      auto& rs = Query(op, Fill(r.exists, keys));
      // One existing row refuses the whole call. If the header is new but the line exists, the
      // header's statement has only been collected, so nothing has to be undone.
      if (!rs.EOF()) {
        Message(contract::kMsgExists);
        rs.Close();
        op.cn->Close();
        return kFailed;
      }
      statements.push_back(BuildInsert(op, r.table, r.names, r.values));
    }
    // Runs in the order of rows, header before worker before line, so a failure at the line does
    // not leave a header without one.
    InTransaction(op, [&] {
      for (const auto& sql : statements) Execute(op, sql);
    });
    op.cn->Close();
    return kOk;
  });
}

Variant CMRecPHD::Delete2(const std::vector<Variant>& client_keys) {
  std::vector<Variant> keys = client_keys;
  // Done before the rights test, so the owner lookup and the deletions below use the same trimmed
  // key. A key that is not a string goes on as it is.
  if (keys[0].IsString()) keys[0] = Variant(vb::Trim(keys[0].ToString()));
  return Trapped([&] {
    Prologue();
    Op op;
    RequireRight(op, kProgram, contract::Right::Delete, Fill(Def().owner, keys), Def().owner_cursor);
    OpenIfClosed(op);
    // The line goes first; the header and its workers go with the record's
    // last line, so that a line key that matches nothing removes nothing.
    InTransaction(op, [&] {
      // Matches by record, order, part and step. The worker key {1} is not used by the deletions
      // here.
      Execute(op, Fill(std::string("Delete From MRECPDT WHERE RECID='{0}'") + kLineOfRecord, keys));
      auto rs = std::make_shared<data::Recordset>();
      rs->SetCursorLocation(data::adUseClient);
      // Runs on the transaction's own connection, so it already sees the line deleted above.
      rs->Open(Variant(Fill("Select RECID,Count(RECID) AS QTY From MRECPDT Where RECID='{0}' Group By RECID", keys)),
               Variant(op.cn), data::adOpenStatic, data::adLockReadOnly, -1);
      // Group By returns no row at all when no line is left, hence the test for EOF. Deleting one
      // of three lines gives a row with QTY 2 and keeps the header; deleting the only line gives
      // EOF, so 0, and the header and workers follow.
      const int32_t left = rs->EOF() ? 0 : rs->Field("QTY").Value().ToLong();
      rs->Close();
      if (left == 0) {
        Execute(op, Fill("Delete From MRECPHD Where RECID='{0}'", keys));
        Execute(op, Fill("Delete From MRECPMAN WHERE RECID='{0}'", keys));
      }
    });
    op.cn->Close();
    return kOk;
  });
}

// The header's owner statement fits here because the record is key 0 in this table too. Moving
// cRecID in .keys would make the owner rule look up the wrong value.
const contract::TableDef& CMRecPMan::Def() {
  static const contract::TableDef def = [] {
    const std::string line = "Select MRECPMAN.*  From MRECPMAN WHERE RECID='{0}'  AND MRECPMAN.EMPLOYEEID='{1}'";
    return contract::TableDef{
        .class_name = "CMRecPMan",
        .table = "MRECPMAN",
        .program = kProgram,
        .keys = {"cRecID", "cEmployeeID"},
        .owner = kHeaderOwner,
        .read = {.sql = line, .into = contract::ReadInto::NewWhenFound},
        .update = {.column_template = "Select top 1 * From MRECPMAN",
                   .where = " WHERE RECID='{0}'  AND MRECPMAN.EMPLOYEEID='{1}'"},
        .insert = {.exists = line},
        .remove = {.statements = {"Delete From MRECPMAN  WHERE RECID='{0}'  AND MRECPMAN.EMPLOYEEID='{1}'"}},
    };
  }();
  return def;
}

// Both lists are statics, so the returned reference stays valid after the call. The comparison is
// exact: "none" or "NONE " is taken as an ordinary worker key. The clearing list leaves the header
// in place.
const std::vector<std::string>& CMRecPMan::DeleteStatements(const std::vector<Variant>& keys) const {
  static const std::vector<std::string> clear = {"Delete From MRECPMAN  WHERE RECID='{0}' ",
                                                 "Delete From MRECPDT   WHERE RECID='{0}'"};
  const Variant& worker = keys[1];
  if (worker.IsString() && worker.ToString() == "NONE") return clear;
  return Def().remove.statements;
}

const contract::TableDef& CMRecPDt::Def() {
  static const contract::TableDef def = [] {
    // The order is {1} here but {2} in kLineOfRecord, because this class has no worker key. The
    // two conditions cannot be exchanged.
    const std::string key = " WHERE RECID='{0}'  AND MONO='{1}' And PARTNO='{2}' AND ROUTENO='{3}'";
    // The read uses a left join, so a line whose part is missing from PARTS is still found, with a
    // Null PARTNM; Read2 would not find it.
    return contract::TableDef{
        .class_name = "CMRecPDt",
        .table = "MRECPDT",
        .program = kProgram,
        .keys = {"cRecID", "cMONO", "cPartNO", "cRouteNO"},
        .owner = kHeaderOwner,
        .read = {.sql =
                     "Select MRECPDT.*,PARTS.PARTNM  From MRECPDT LEFT JOIN PARTS ON MRECPDT.PARTNO=PARTS.PARTNO WHERE "
                     "MRECPDT.RECID='{0}'  AND MRECPDT.MONO='{1}' And MRECPDT.PARTNO='{2}' AND MRECPDT.ROUTENO='{3}'",
                 .into = contract::ReadInto::NewWhenFound},
        .update = {.column_template = "Select top 1 * From MRECPDT", .where = key},
        .insert = {.exists = "Select MRECPDT.*  From MRECPDT" + key},
        .remove = {.statements = {"Delete From MRECPDT " + key}},
    };
  }();
  return def;
}

}  // namespace erp::gantor
