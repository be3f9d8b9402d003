// The order header's operations.
#include "cohd.h"

#include <set>
#include <vector>

#include "../order_programs.h"
#include "contract/key.h"
#include "contract/row_filter.h"
#include "contract/row_insert.h"
#include "erp/data/client_text.h"
#include "erp/vb.h"

namespace erp::velmora {

namespace {

constexpr int32_t kMsgVerified = 10000008;  // "This product project have been verified! "

// A null becomes the empty string, so a null order number searches for CONO='' instead of failing,
// and a null copy source counts as none.
std::string Key(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

}  // namespace

// The defaults given here carry meaning in the methods: a left-out pCopyID arrives as "" and makes
// Insert write the header alone, and a left-out pProgID arrives as Missing for the program lookup
// to resolve. Read's collections go in by reference because Read replaces them.
void CCOHD::Describe(ClassBuilder<CCOHD>& b) {
  b.name("CCOHD");
  contract::DescribeContract(b);
  // (cCONO, colFieldName, colFieldValue[, pProgID])
  b.method("Read", [](CCOHD& o, Args& a) { return o.Read(a[0], a.ref(1), a.ref(2), a.get(3, Variant::Missing())); });
  // (cCONO, colFieldName, colFieldValue[, strOprTag][, pProgID])
  b.method("Update", [](CCOHD& o, Args& a) {
    return o.Update(a[0], a[1], a[2], a.get(3, Variant("")), a.get(4, Variant::Missing()));
  });
  // (cCONO, colFieldName, colFieldValue[, pCopyID][, pProgID])
  b.method("Insert", [](CCOHD& o, Args& a) {
    return o.Insert(a[0], a[1], a[2], a.get(3, Variant("")), a.get(4, Variant::Missing()));
  });
  // (cMONO, cCONO)
  b.method("ImportFromCO", [](CCOHD& o, Args& a) { return o.ImportFromCO(a[0], a[1]); });
  // Goes with ImportFromCO, which answers true or false where Read and Delete answer kOk; its
  // Trapped call names the same false.
  b.fails_with(Variant(false));
  // (cCONO[, pProgID])
  b.method("Delete", [](CCOHD& o, Args& a) { return o.Delete(a[0], a.get(1, Variant::Missing())); });
}

// The caller's names and values are assigned only after the query has succeeded, so a failure on
// the way leaves them as they were. An order that is not found still returns kOk, with the
// not-found message and two empty collections.
Variant CCOHD::Read(const Variant& order, Variant& names, Variant& values, const Variant& prog_id) {
  return Trapped([&] {
    Prologue();
    Op op;
    OpenIfClosed(op);
    // The text literal is left open here and each branch below closes it: order A1 with a filter
    // gives CONO='A1' AND followed by the filter, without one just CONO='A1'. A new branch must
    // add the quote too.
    std::string sql = contract::Fill("Select COHD.* From COHD Where COHD.CONO='{0}", {Variant(Key(order))});
    std::string filter;
    // Only program 1 is narrowed. An order that the filter excludes looks to the caller exactly
    // like one that does not exist.
    if (contract::ProgIdOf(prog_id) == 1) {
      ObjectPtr rights = Rights();
      rights->Call("PowerCheck", {Variant(kOrderPrograms.one)});
      filter = rights->Get("FilterExpression").ToString();
    }
    if (!filter.empty()) {
      // The user's row filter is stored text: only a search condition joins.
      contract::CheckRowFilter(filter);
      sql += "' AND " + filter;
    } else {
      sql += "' ";
    }
    auto& rs = Query(op, sql);
    Variant n(Collection::New()), v(Collection::New());
    if (rs.EOF()) Message(contract::kMsgNotFound);
    else contract::AppendFirstRow(rs, n, v);
    rs.Close();
    op.cn->Close();
    names = n;
    values = v;
    return contract::kOk;
  });
}

// The right to check depends on the status word, and the query for ADDBY lets the owner of the
// order be considered. The row to change is picked by the order argument, not by a CONO among the
// values.
Variant CCOHD::Update(const Variant& order, const Variant& names, const Variant& values, const Variant& status_word,
                      const Variant& prog_id) {
  return Writing(names, values, [&](Op& op) {
    const std::string key = Key(order);
    RequireRight(op, kOrderPrograms.Of(prog_id), contract::RightOfStatusWord(status_word.ToString()),
                 contract::Fill("Select ADDBY from COHD WHERE COHD.CONO='{0}'", {Variant(key)}));
    OpenIfClosed(op);
    // The row itself is not used: the query puts COHD's columns at hand in op for BuildUpdate, so
    // it has to come first.
    Query(op, "Select top 1 * From COHD");
    const std::string sql = BuildUpdate(op, "COHD", names, values) + contract::Fill(" Where COHD.CONO='{0}'", {Variant(key)});
    // The BOM flag converts before anything is written.
    const auto item = contract::ItemValue(names, values, "ISDEFBOM");
    // Without an ISDEFBOM item the saved list stays, as it does for a nonzero value; only an
    // explicit 0 drops it.
    const bool drop_saved_list = item && item->ToInteger() == 0;
    InTransaction(
        op,
        [&] {
          Execute(op, sql);
          if (drop_saved_list) Execute(op, contract::Fill("DELETE FROM MMODTBOM WHERE CONO='{0}'", {Variant(key)}));
        },
        /*rollback=*/false);
  });
}

// BuildInsert receives names and values but not the order argument, so the two must carry the same
// order number: the argument serves the duplicate check and becomes the CONO of the copied lines.
Variant CCOHD::Insert(const Variant& order, const Variant& names, const Variant& values, const Variant& copy_from,
                      const Variant& prog_id) {
  return Writing(names, values, [&](Op& op) {
    const std::string key = Key(order);
    RequireRight(op, kOrderPrograms.Of(prog_id), contract::Right::Insert);
    OpenIfClosed(op);
    // Selects whole rows although only their existence matters here, since the same recordset then
    // serves BuildInsert for the columns. On a duplicate both recordset and connection are closed
    // before Refuse, which does not come back.
    if (!Query(op, contract::Fill("Select * From COHD where CONO='{0}'", {Variant(key)})).EOF()) {
      op.rs->Close();
      op.cn->Close();
      Refuse(contract::kMsgExists);
    }
    // Built before CopyLines runs, because that method's own query takes over the recordset in op.
    const std::string sql = BuildInsert(op, "COHD", names, values);
    const std::string source = Key(copy_from);
    if (source.empty()) {
      Execute(op, sql);
    } else {
      InTransaction(
          op,
          [&] {
            Execute(op, sql);
            CopyLines(op, key, source, names, values);
          },
          /*rollback=*/false);
    }
  });
}

// Runs inside Insert's transaction, after the header row is written. Lines keep their SN, parts,
// quantities, price and notes; the order number, users and times are new. A source without lines
// is no error and leaves the header alone.
void CCOHD::CopyLines(Op& op, const std::string& order, const std::string& source, const Variant& names,
                      const Variant& values) {
  auto& rs = Query(op, contract::Fill("SELECT * FROM CODETAIL WHERE CONO='{0}'", {Variant(source)}));
  if (rs.EOF()) {
    rs.Close();
    return;
  }
  using contract::Literal;
  // The user comes from the new header's ADDBY value, not from user_id, and is empty text when the
  // caller sends none. It fills both ADDBY and EDITBY.
  const std::string adder = contract::TextValue(contract::ItemValue(names, values, "ADDBY").value_or(Variant("")));
  const std::string now = contract::NowValue(system_database);
  const std::string key = vb::Quote(order), tail = "," + adder + "," + now + "," + adder + "," + now + ")";
  // The field list must follow the column list in order: CONO comes from key, the nine fields fill
  // SN to NOTES, and tail supplies ADDBY, ADDDT, EDITBY and EDITDT. A column added in one place
  // needs its match in the other.
  const contract::RowInsert line(rs,
                                 "INSERT INTO CODETAIL(CONO,SN,PARTNO,CPONO,CPARTNO,COQTY,TEMPLETQTY,SAVEQTY,UPRICE,"
                                 "NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES(",
                                 {{"SN", Literal::Number},
                                  {"PARTNO", Literal::Text},
                                  {"CPONO", Literal::Text},
                                  {"CPARTNO", Literal::Text},
                                  {"COQTY", Literal::Number},
                                  {"TEMPLETQTY", Literal::Number},
                                  {"SAVEQTY", Literal::Number},
                                  {"UPRICE", Literal::Number},
                                  {"NOTES", Literal::Text}});
  // The statements are all built before any runs: a value that is no
  // number fails the copy with nothing of it written.
  std::vector<std::string> inserts;
  for (; !rs.EOF(); rs.MoveNext()) inserts.push_back(line.Of(key, tail));
  rs.Close();
  for (const auto& sql : inserts) Execute(op, sql);
}

// Everything is read, merged and numbered first, and the transaction holds nothing but the
// inserts. Having no part to add counts as success and returns true.
Variant CCOHD::ImportFromCO(const Variant& production_order, const Variant& customer_order) {
  return Trapped(
      [&] {
        Prologue();
        const std::string mo = Key(production_order), co = Key(customer_order);
        Op op;
        RequireRight(op, kOrderPrograms.other, contract::Right::Update);
        OpenIfClosed(op);
        // One new line per part of the customer order that the production
        // order lacks: its quantity the part's ordered and sample
        // quantities together, its SN and customer part number those of the
        // part's first line. Lines are of one part when the database finds
        // their numbers equal (letter case aside); the new line spells the
        // part as its PARTS row does, or, without one, as the first line.
        struct PartRow {
          int32_t sn;
          Variant partno, cpartno;
          double qty = 0;
        };
        std::vector<PartRow> parts;
        contract::KeyMap<size_t> index;
        // The IS NOT NULL is essential: a single null in the inner list would make NOT IN match no
        // row at all. Ordering by SN makes the first line met for a part the one with its lowest
        // SN.
        auto& rs = Query(op, contract::Fill("SELECT SN,PARTNO,CPARTNO,COQTY,TEMPLETQTY FROM CODETAIL WHERE CONO='{0}' "
                                            "AND PARTNO NOT IN(SELECT PARTNO FROM CODETAIL WHERE CONO='{1}' AND "
                                            "PARTNO IS NOT NULL) ORDER BY SN",
                                            {Variant(co), Variant(mo)}));
        for (; !rs.EOF(); rs.MoveNext()) {
          const Variant partno = rs.Field("PARTNO").Value();
          auto quantity = [&](const char* name) {
            const Variant& q = rs.Field(name).Value();
            // A null quantity counts as zero, so the other quantity of the line is still added.
            return q.IsNull() ? 0.0 : q.ToDouble();
          };
          auto [it, added] = index.emplace(Key(partno), parts.size());
          if (added) parts.push_back({rs.Field("SN").Value().ToLong(), partno, rs.Field("CPARTNO").Value()});
          parts[it->second].qty += quantity("COQTY") + quantity("TEMPLETQTY");
        }
        rs.Close();
        if (parts.empty()) {
          op.cn->Close();
          return Variant(true);
        }
        // A part with a PARTS row takes that row's spelling.
        std::string listed;
        for (const auto& p : parts)
          if (!p.partno.IsNull()) listed += (listed.empty() ? "" : ",") + vb::Quote(p.partno.ToString());
        // Null parts are not listed, so the list can be empty, and IN () would not be valid SQL.
        if (!listed.empty()) {
          auto& masters = Query(op, "SELECT PARTNO FROM PARTS WHERE PARTNO IN (" + listed + ")");
          for (; !masters.EOF(); masters.MoveNext()) {
            const Variant& master = masters.Field("PARTNO").Value();
            auto found = index.find(Key(master));
            // A PARTS row whose key the map does not find is passed over, and the line keeps its
            // first spelling.
            if (found != index.end()) parts[found->second].partno = master;
          }
          masters.Close();
        }
        // A source SN that the production order already uses goes to the
        // end of its lines; every SN must fit the 16-bit line number.
        std::set<int32_t> used;
        int32_t highest = 0;
        auto& taken = Query(op, contract::Fill("SELECT SN FROM CODETAIL WHERE CONO='{0}'", {Variant(mo)}));
        for (; !taken.EOF(); taken.MoveNext()) {
          const int32_t sn = taken.Field("SN").Value().ToLong();
          used.insert(sn);
          highest = std::max(highest, sn);
        }
        taken.Close();
        // With 1, 2 and 5 in use, source SNs 2, 3 and 6 become 6, 3 and 7: 2 is taken and moves to
        // 6, 3 is free, and 6 has just been given away. Hence each result goes back into used and
        // highest before the next part.
        for (auto& p : parts) {
          if (used.count(p.sn)) p.sn = highest + 1;
          used.insert(p.sn);
          highest = std::max(highest, p.sn);
          // Raised before the transaction begins, so one number out of range, such as 32768 after
          // a highest of 32767, stops the import with no line written.
          if (p.sn > 32767 || p.sn < -32768) Raise(kErrOverflow);
        }
        const std::string user = vb::Quote(user_id), now = contract::NowValue(system_database);
        InTransaction(
            op,
            [&] {
              // COQTY takes the combined quantity, so TEMPLETQTY is written as 0, and CPONO
              // records the customer order that the line came from.
              for (const auto& p : parts)
                Execute(op, "INSERT INTO CODETAIL(CONO,SN,PARTNO,CPONO,CPARTNO,COQTY,TEMPLETQTY,SAVEQTY,ADDBY,ADDDT,"
                            "EDITBY,EDITDT) VALUES(" +
                                vb::Quote(mo) + "," + std::to_string(p.sn) + "," + contract::TextValue(p.partno) + "," +
                                vb::Quote(co) + "," + contract::TextValue(p.cpartno) + "," + vb::FormatDouble(p.qty) +
                                ",0,0," + user + "," + now + "," + user + "," + now + ")");
            },
            /*rollback=*/false);
        op.cn->Close();
        return Variant(true);
      },
      Variant(false));
}

// The trimmed order number is handed back before the rights check, so the caller receives it even
// when the deletion is refused.
Variant CCOHD::Delete(Variant& order, const Variant& prog_id) {
  return Trapped([&] {
    const std::string key = vb::Trim(Key(order));
    order = Variant(key);
    Prologue();
    Op op;
    const int16_t prog = contract::ProgIdOf(prog_id);
    RequireRight(op, kOrderPrograms.Of(prog_id), contract::Right::Delete,
                 contract::Fill("Select ADDBY from COHD WHERE CONO='{0}' ", {Variant(key)}));
    OpenIfClosed(op);
    auto& rs = Query(op, contract::Fill("SELECT VERNO FROM COHD WHERE CONO='{0}'", {Variant(key)}));
    // A missing header reads as a null VERNO and does not stop the call: lines, saved list and
    // notes left under that number are still deleted. A null or empty VERNO is tested first, so
    // that only a real value is converted.
    const Variant verno = rs.EOF() ? Variant::Null() : rs.Field("VERNO").Value();
    rs.Close();
    if (!verno.IsNull() && !verno.IsEmpty() && verno.ToDouble() > 0) {
      op.cn->Close();
      Refuse(kMsgVerified);
    }
    // Each statement is filled with the same key, so a table added here must hold the order number
    // in CONO. They run in one transaction, so the order and its dependent rows go together.
    std::vector<std::string> cascade = {"Delete From COHD Where CONO='{0}' ", "Delete From CODETAIL Where CONO='{0}' ",
                                        "DELETE FROM MMODTBOM WHERE CONO='{0}'", "DELETE FROM MMONOTES WHERE CONO='{0}'"};
    // A production order's note stays.
    if (prog == 1) cascade.push_back("DELETE FROM CONOTE WHERE CONO='{0}'");
    InTransaction(op, [&] {
      for (const auto& sql : cascade) Execute(op, contract::Fill(sql, {Variant(key)}));
    });
    op.cn->Close();
    return contract::kOk;
  });
}

}  // namespace erp::velmora
