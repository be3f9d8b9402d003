// The demo step of the stock: a receipt with its lines and the checks a
// client runs before saving them, a shipment with its feedback note, a
// return to the supplier built line by line in position order with the
// received check; then a month of issues and a transfer, a stock count with
// its posting, the month-end close, its approval, the next month's close on
// the approved balances, and a close that fails midway and leaves nothing
// behind. Everything goes through the stock library's classes by ProgID as
// the desktop client drives them; the departments, the supplier, the parts
// and the purchase order that the stock only reads are written with plain
// statements when missing. Runs as the administrator that `erp init` writes.
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "demo_steps.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::tools {
namespace {

using Conn = std::shared_ptr<data::Connection>;

// A freshly opened recordset stands at EOF only when the query found nothing, so no count is
// needed.
bool Exists(const Conn& cn, const std::string& sql) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  const bool found = !rs->EOF();
  rs->Close();
  return found;
}

// The probe must select rows and not a count: Count(*) returns one row even for an empty table,
// and the insert would then never run.
void Ensure(const Conn& cn, const std::string& probe, const std::string& insert) {
  if (!Exists(cn, probe)) cn->Execute(insert);
}

// ok is the value that means success, 100 in the calls below. On any other value the error is
// raised with the number and text held by o, so o must be the object just called, with no other
// call on it in between.
void Check(const ObjectPtr& o, const Variant& result, double ok, const std::string& what) {
  if (result.ToDouble() != ok)
    Raise(static_cast<int32_t>(o->Get("ErrNumber").ToDouble()), what + ": " + o->Get("ErrDescription").ToString());
}

// The rows of a query, one line each, indented.
void Print(const Conn& cn, const std::string& sql, std::ostream& out) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  // The cursor is already on the first row after Open, so there is no MoveFirst and an empty
  // result prints nothing.
  for (; !rs->EOF(); rs->MoveNext()) {
    out << " ";
    for (int i = 0; i < rs->FieldCount(); ++i) {
      const Variant& v = rs->Field(i).Value();
      out << "  " << (v.IsNull() ? std::string("-") : v.ToString());
    }
    out << "\n";
  }
  rs->Close();
}

// Departments, supplier and parts come before the purchase order that names them. Each row has its
// own probe, so a partly filled database gets only what it lacks.
void Masters(const Conn& cn) {
  Ensure(cn, "Select DEPTNO From DEPARTS Where DEPTNO='MAIN'",
         "Insert Into DEPARTS (DEPTNO,DEPTNM) Values('MAIN','Main store')");
  Ensure(cn, "Select DEPTNO From DEPARTS Where DEPTNO='LINE'",
         "Insert Into DEPARTS (DEPTNO,DEPTNM) Values('LINE','Line store')");
  Ensure(cn, "Select SUPPLIERNO From SUPPLIERS Where SUPPLIERNO='SUP-A'",
         "Insert Into SUPPLIERS (SUPPLIERNO) Values('SUP-A')");
  for (auto [no, name] : {std::pair{"SCREW", "Screw M4"}, {"WASHER", "Washer M4"}})
    Ensure(cn, std::string("Select PARTNO From PARTS Where PARTNO='") + no + "'",
           std::string("Insert Into PARTS (PARTNO,PARTNM,UNITNM,MTYPESN,PRICETYPESN) Values('") + no + "','" + name +
               "','PCS',1,0)");
  Ensure(cn, "Select PONO From POHD Where PONO='PO-DEMO'",
         "Insert Into POHD (PONO,SUPPLIERNO,STATUSSN) Values('PO-DEMO','SUP-A',1)");
  // The probe looks for any line of the order, so the line is added only when the order has none.
  // WASHER is not on the order, although the receipt below names PO-DEMO for it.
  Ensure(cn, "Select PONO From PODT Where PONO='PO-DEMO'",
         "Insert Into PODT (PONO,SN,PARTNO,POQTY,DEDUCTQTY) Values('PO-DEMO',1,'SCREW',500,0)");
}

// A header and its lines, as the client saves a stock transaction.
void Transaction(const std::string& cs, const char* no, const char* type, const char* date, const char* from,
                 const char* to, std::initializer_list<std::tuple<const char*, int, const char*, double, double>> lines) {
  // The header is filed first because the lines carry its number. Each line then goes through a
  // call of its own, and the first refusal raises, so no later line is tried.
  auto head = DemoObject("Hodrin.CTranHead", cs);
  DemoFields h;
  h("TRANNO", Variant(no))("TRANTYPE", Variant(type))("TRANDT", Variant(date))("DEPTNOFR", Variant(from))(
      "DEPTNOTO", Variant(to))("STATUSSN", Variant(1))("ADDBY", Variant(kDemoUser));
  Check(head, head->Call("Insert", {Variant(no), Variant(type), Variant(h.names), Variant(h.values)}), 100,
        std::string("header ") + no);
  auto detail = DemoObject("Hodrin.CTranDetail", cs);
  // The tuple holds reference, position, part, quantity and price. The quantity carries its own
  // sign: receipts are positive, while shipments, issues and the transfer are given as negative
  // numbers.
  for (auto& [ref, sn, part, qty, price] : lines) {
    DemoFields l;
    l("TRANNO", Variant(no))("REFERENCE", Variant(ref))("SN", Variant(sn))("PARTNO", Variant(part))(
        "QTY", Variant(qty))("UPRICE", Variant(price))("ADDBY", Variant(kDemoUser));
    Check(detail,
          detail->Call("Insert", {Variant(no), Variant(type), Variant(ref), Variant(part), Variant(l.names),
                                  Variant(l.values), Variant(sn)}),
          100, std::string("line of ") + no);
  }
}

void Transactions(const std::string& cs, const Conn& cn, std::ostream& out) {
  auto head = DemoObject("Hodrin.CTranHead", cs);
  // The answer is read from ErrNumber and not from the result: 0 means the date is open.
  head->Call("ValidCloseDT", {Variant("2026/01/05")});
  out << "2026/01/05 is " << (head->Get("ErrNumber").ToDouble() == 0 ? "open" : "closed") << " for stock\n";
  Transaction(cs, "RCV-001", "STK010POREV", "2026/01/05", "MAIN", "SUP-A",
              {{"PO-DEMO", 1, "SCREW", 100, 0.10}, {"PO-DEMO", 2, "WASHER", 200, 0.02}});
  auto detail = DemoObject("Hodrin.CTranDetail", cs);
  // The arguments are kept in a named Args because PORefQty writes its answers into the last
  // three: ordered, received and returned.
  Args po{Variant("PO-DEMO"), Variant(1), Variant(0.0), Variant(0.0), Variant(0.0)};
  detail->Call("PORefQty", po);
  out << "receipt RCV-001: PO-DEMO line 1 ordered " << po.values[2].ToString() << ", received "
      << po.values[3].ToString() << ", returned " << po.values[4].ToString() << "; PO-DEMO is kind "
      << detail->Call("POExam", {Variant("PO-DEMO")}).ToString() << "\n";

  Transaction(cs, "SHP-001", "STK030SHIP", "2026/01/08", "MAIN", "", {{"CO-DEMO", 1, "WASHER", -50, 0}});
  auto note = DemoObject("Hodrin.CStkShipNote", cs);
  DemoFields n;
  n("TRANNO", Variant("SHP-001"))("NOTES", Variant("Delivered, signed by the customer"))("ADDBY", Variant(kDemoUser));
  Check(note, note->Call("Insert", {Variant("SHP-001"), Variant(n.names), Variant(n.values)}), 100, "shipment note");
  // Read fills the two empty collections. They are fetched from the Args after the call, where the
  // results are left.
  Args read{Variant("SHP-001"), Variant("STK030SHIP"), Variant(Collection::New()), Variant(Collection::New())};
  head->Call("Read", read);
  auto values = AsCollection(read.values[3]);
  // Collections count from 1, so the index Count is the last value. This relies on Read putting
  // the note behind all the header fields.
  out << "shipment SHP-001 read with its note: " << values->Item(Variant(values->Count())).ToString() << "\n";

  // The header is filed without lines because the lines of a return go through InsertRTN, which
  // places them by position.
  Transaction(cs, "RTN-001", "STK011PORTN", "2026/01/09", "MAIN", "SUP-A", {});
  // at serves as both the SN field and the position argument, and the two must agree. The result
  // is handed back unchecked so that the caller can also show a refusal.
  auto ret = [&](int at, const char* part, double qty, int check) {
    DemoFields f;
    f("TRANNO", Variant("RTN-001"))("REFERENCE", Variant("PO-DEMO"))("SN", Variant(at))("PARTNO", Variant(part))(
        "QTY", Variant(qty))("ADDBY", Variant(kDemoUser));
    return detail->Call("InsertRTN", {Variant("RTN-001"), Variant(at), Variant(f.names), Variant(f.values),
                                      Variant(int16_t(check))});
  };
  Check(detail, ret(1, "SCREW", -5, 1), 100, "return line");
  Check(detail, ret(2, "WASHER", -10, 1), 100, "return line");
  // Position 1 is taken by now, so the lines there move down: SCREW -5 goes from 1 to 2 and WASHER
  // -10 from 2 to 3, with SCREW -2 in front.
  Check(detail, ret(1, "SCREW", -2, 1), 100, "return line");
  out << "return RTN-001 after putting a line at position 1 (the others moved down):\n";
  Print(cn, "Select SN, PARTNO, QTY From STKTRANDT Where TRANNO='RTN-001' Order By SN", out);
  // This call is expected to be refused, so its result does not go through Check, which would end
  // the demo. The error is read from detail before anything else is called on it.
  ret(4, "NUT-X", -1, 1);
  out << "a return of a part SUP-A never delivered: " << static_cast<long>(detail->Get("ErrNumber").ToDouble()) << " "
      << detail->Get("ErrDescription").ToString() << "\n";
}

void Month(const std::string& cs, const Conn& cn, std::ostream& out) {
  Transaction(cs, "ISS-001", "STK020MISS", "2026/01/12", "MAIN", "", {{"MO-DEMO", 0, "SCREW", -20, 0}});
  // One line of -10 names both departments. It is the source of the book quantity of 10 that the
  // count of LINE is compared with.
  Transaction(cs, "TRF-001", "STK024MRPL", "2026/01/15", "MAIN", "LINE", {{"", 0, "SCREW", -10, 0}});

  auto count = DemoObject("Hodrin.CCheckHead", cs);
  DemoFields h;
  h("CHECKNO", Variant("CNT-001"))("CHECKDT", Variant("2026/01/30"))("DEPTNO", Variant("LINE"))(
      "ADDBY", Variant(kDemoUser));
  Check(count, count->Call("Insert", {Variant("CNT-001"), Variant(h.names), Variant(h.values)}), 100, "count");
  auto line = DemoObject("Hodrin.CCheckDetail", cs);
  DemoFields l;
  l("CHECKNO", Variant("CNT-001"))("PARTNO", Variant("SCREW"))("QTY", Variant(9))("UPRICE", Variant(0.1));
  Check(line, line->Call("Insert", {Variant("CNT-001"), Variant("SCREW"), Variant(l.names), Variant(l.values)}), 100,
        "count line");
  // The update gets a collection of its own holding only the status, so the other header fields
  // are not sent again.
  DemoFields a;
  a("STATUSSN", Variant(1));
  Check(count, count->Call("Update", {Variant("CNT-001"), Variant(a.names), Variant(a.values), Variant("APPROVED")}),
        100, "count approval");
  // The 9 and the 10 are fixed text; a change to the counted quantity or to the transfer has to be
  // repeated here. The difference to be posted is 9 - 10 = -1.
  out << "count CNT-001 of LINE found 9 SCREW against a book of 10 (the transfer in); its posting:\n";
  // The posting is found through its header, whose REFERENCE holds the number of the count.
  Print(cn,
        "Select STKTRANHD.TRANTYPE, STKTRANDT.PARTNO, STKTRANDT.QTY From STKTRANDT Inner Join STKTRANHD On "
        "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.REFERENCE='CNT-001'",
        out);
}

// Success gives 100 and a refusal gives the error text, so callers compare the result as a string.
// Nothing is raised here, because the March close is meant to fail and its reason is printed.
Variant Close(const std::string& cs, const char* date) {
  auto close = DemoObject("Hodrin.CStockClose", cs);
  DemoFields f;
  f("CLOSEDT", Variant(date))("STATUSSN", Variant(0))("ADDBY", Variant(kDemoUser));
  Variant r = close->Call("Insert", {Variant(date), Variant(f.names), Variant(f.values)});
  if (r.ToDouble() != 100) return Variant(close->Get("ErrDescription").ToString());
  return r;
}

// next is the day after the closing date, on which the balances are dated. The two transaction
// types keep ordinary transactions of that day out of the list.
void Balances(const Conn& cn, const char* next, std::ostream& out) {
  Print(cn,
        std::string("Select STKTRANHD.TRANTYPE, STKTRANHD.DEPTNOFR, STKTRANDT.PARTNO, STKTRANDT.QTY, STKTRANDT.UPRICE "
                    "From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where "
                    "STKTRANHD.TRANDT='") +
            next + "' And (STKTRANHD.TRANTYPE='STK027CLOSE' Or STKTRANHD.TRANTYPE='STKCLOSEALL') Order By "
                   "STKTRANHD.TRANTYPE, STKTRANHD.DEPTNOFR, STKTRANDT.PARTNO",
        out);
}

void Closes(const std::string& cs, const Conn& cn, std::ostream& out) {
  auto check = DemoObject("Hodrin.CTranHead", cs);
  Variant r = Close(cs, "2026/01/31");
  // The later steps build on this close, so a refusal stops the demo with the reason that Close
  // returned.
  if (r.ToString() != "100") throw std::runtime_error("the January close: " + r.ToString());
  out << "the January close; its balances, dated the day after:\n";
  Balances(cn, "2026/02/01", out);
  // The date lies before the closing date of 2026/01/31, so it should now be refused, and the
  // description says why.
  check->Call("ValidCloseDT", {Variant("2026/01/20")});
  out << "2026/01/20 is now " << (check->Get("ErrNumber").ToDouble() == 0 ? "open" : "closed") << ": "
      << check->Get("ErrDescription").ToString() << "\n";
  auto record = DemoObject("Hodrin.CStockClose", cs);
  DemoFields f;
  f("STATUSSN", Variant(1));
  // The key is the date the close was made with. The approval has to come before the February
  // close, which starts from the approved balances.
  Check(record,
        record->Call("Update", {Variant("2026/01/31"), Variant(f.names), Variant(f.values), Variant("APPROVED")}), 100,
        "close approval");
  out << "the January close approved with its balances\n";

  // The date falls after the January close, and the price differs from the first receipt, so
  // February has stock at two prices to value.
  Transaction(cs, "RCV-002", "STK010POREV", "2026/02/10", "MAIN", "SUP-A", {{"PO-DEMO", 1, "SCREW", 50, 0.16}});
  r = Close(cs, "2026/02/28");
  if (r.ToString() != "100") throw std::runtime_error("the February close: " + r.ToString());
  // The 72 is fixed text that follows from the earlier steps. MAIN has 100 received - 7 returned -
  // 20 issued - 10 transferred = 63, LINE has 9 after the count, and 63 + 9 = 72.
  out << "the February close on the approved January balances (SCREW: 72 @ 0.10 opening, 50 @ 0.16 received):\n";
  Balances(cn, "2026/03/01", out);

  // The hook throws from inside the running close. It is not tied to one object, so it is removed
  // right after the call; otherwise it would stay in force for the demo steps that follow.
  SetYieldHook([] { throw std::runtime_error("the close was cancelled in the middle of a department"); });
  r = Close(cs, "2026/03/31");
  SetYieldHook(nullptr);
  // The result is printed without a test, so a close that went through would show 100 here instead
  // of the reason.
  out << "a March close that fails midway: " << r.ToString() << "\n";
  out << "  balance lines dated 2026/04/01 left behind: ";
  auto rs = std::make_shared<data::Recordset>();
  // Balances of a March close would be dated the day after 2026/03/31, so a count of 0 shows that
  // none stayed behind.
  rs->Open("Select Count(*) From STKTRANHD Where TRANDT='2026/04/01'", cn, data::adOpenStatic, data::adLockReadOnly);
  out << rs->Field(0).Value().ToString();
  rs->Close();
  out << ", closes recorded: ";
  // The same recordset is used again, which is why it was closed first. Starting from a database
  // without closes, the count is 2, for January and February.
  rs->Open("Select Count(*) From STKCLOSEHD", cn, data::adOpenStatic, data::adLockReadOnly);
  out << rs->Field(0).Value().ToString() << "\n";
  rs->Close();
}

}  // namespace

void DemoStock(const std::string& connection_string, std::ostream& out) {
  out << "== Stock: transactions, a count and the month-end close ==\n";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  Masters(cn);
  // The order matters: the month's issues and transfer draw on the stock received here, and the
  // closes come last because they shut January to further transactions.
  Transactions(connection_string, cn, out);
  Month(connection_string, cn, out);
  Closes(connection_string, cn, out);
  cn->Close();
}

}  // namespace erp::tools
