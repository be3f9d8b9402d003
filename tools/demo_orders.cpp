// The demo step of the customer orders: a customer, a seller and a ship-to
// address kept through the master lists, an order whose lines are inserted,
// moved and deleted (printed by SN after each step), a line note that the
// approved order refuses, a copy of the order, a production order that the
// customer order's parts are imported into, its saved material list, and
// the copy deleted again, all through the order library's classes by ProgID
// as the desktop client drives them. Runs as the administrator that `erp
// init` writes.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "demo_steps.h"
#include "demo_support.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/error.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::tools {
namespace {

constexpr const char* kOrder = "CO-DEMO-1";
constexpr const char* kCopy = "CO-DEMO-2";
constexpr const char* kProduction = "MO-DEMO-1";

using Conn = std::shared_ptr<data::Connection>;

void MasterRows(const std::string& cs, std::ostream& out) {
  struct { const char *progid, *key, *name_column, *no, *name; } rows[] = {
      {"Velmora.CCustomers", "CUSTOMERNO", "CUSTOMERNM", "C-ONEIL", "O'Neil Cycles"},
      {"Velmora.CSellers", "SELLERNO", "SELLERNM", "S-01", "Mara Lind"},
      {"Velmora.CShipAddr", "ADDRNO", "ADDRNM", "A-01", "Harbour Road 4, Dock 2"},
  };
  for (auto& r : rows) {
    auto o = DemoObject(r.progid, cs);
    DemoFields f;
    f(r.key, Variant(r.no))(r.name_column, Variant(r.name))("ADDBY", Variant(kDemoUser));
    Args a{Variant(r.no), Variant(f.names), Variant(f.values)};
    DemoCheck(o, o->Call("Insert", a), std::string(r.progid) + " " + r.no);
    out << r.name_column << " " << r.no << ": " << r.name << '\n';
  }
}

void PrintLines(const Conn& cn, const std::string& caption, std::ostream& out, const char* order = kOrder,
                bool with_cpono = false) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open("Select SN, PARTNO, COQTY, CPONO From CODETAIL Where CONO=" + vb::Quote(order) + " Order By SN", cn,
           data::adOpenStatic, data::adLockReadOnly);
  out << "lines of " << order << " (SN, part, quantity" << (with_cpono ? ", for order" : "") << ") " << caption
      << ":\n";
  for (; !rs->EOF(); rs->MoveNext()) {
    out << "  " << rs->Field(0).Value().ToString() << "  " << rs->Field(1).Value().ToString() << "  "
        << rs->Field(2).Value().ToString();
    if (with_cpono) out << "  " << rs->Field(3).Value().ToString();
    out << '\n';
  }
  rs->Close();
}

// An order header through the order header class: a customer order, or a
// production order (COPROP 1) for the production-order program; with a
// source order, its lines are copied.
void Header(const std::string& cs, const char* no, bool production, const char* copy_from = "") {
  auto header = DemoObject("Velmora.CCOHD", cs);
  DemoFields f;
  f("CONO", Variant(no))("COPROP", Variant(production ? 1 : 0))("STATUSSN", Variant(0))("ADDBY", Variant(kDemoUser));
  if (!production) f("CUSTOMERNO", Variant("C-ONEIL"))("SELLERNO", Variant("S-01"))("ADDRNO", Variant("A-01"));
  Args a{Variant(no), Variant(f.names), Variant(f.values), Variant(copy_from), Variant(int16_t(production ? 2 : 1))};
  DemoCheck(header, header->Call("Insert", a), std::string("order ") + no);
}

void CopyImportAndMaterialList(const std::string& cs, const Conn& cn, std::ostream& out) {
  Header(cs, kCopy, false, kOrder);
  PrintLines(cn, std::string("copied from ") + kOrder, out, kCopy);
  Header(cs, kProduction, true);
  auto header = DemoObject("Velmora.CCOHD", cs);
  Args imp{Variant(kProduction), Variant(kOrder)};
  if (!header->Call("ImportFromCO", imp).ToBool())
    Raise(static_cast<int32_t>(header->Get("ErrNumber").ToDouble()), header->Get("ErrDescription").ToString());
  PrintLines(cn, std::string("after importing ") + kOrder, out, kProduction, true);
  // The production order's material list, saved from a requirement of the
  // order-requirement shape.
  auto rs = std::make_shared<data::Recordset>();
  auto fields = rs->FieldsObject();
  fields->Append("PARTNO", data::adVarWChar, 30);
  fields->Append("BOMLEVEL", data::adInteger);
  fields->Append("MRPQTY", data::adDouble);
  fields->Append("LEADTIME", data::adInteger);
  rs->Open(Variant(), Variant::Missing(), data::adOpenStatic, data::adLockBatchOptimistic);
  struct { const char* part; int level; double qty; int lead; } rows[] = {
      {"TUBE", 2, 12.5, 3}, {"PAINT", 2, 1, 2}, {"RIM", 2, 20, 5}, {"SPOKE", 2, 720, 5}};
  for (auto& r : rows) {
    rs->AddNew();
    rs->Field("PARTNO").SetValue(Variant(r.part));
    rs->Field("BOMLEVEL").SetValue(Variant(r.level));
    rs->Field("MRPQTY").SetValue(Variant(r.qty));
    rs->Field("LEADTIME").SetValue(Variant(r.lead));
  }
  auto bom = DemoObject("Velmora.CCODTBOM", cs);
  Args save{Variant(kProduction), Variant(rs), Variant(int16_t{2})};
  DemoCheck(bom, bom->Call("InsertByRQMRP", save), "material list");
  auto list = std::make_shared<data::Recordset>();
  list->Open("Select PARTNO, QTY From MMODTBOM Where CONO=" + vb::Quote(kProduction) + " Order By PARTNO", cn,
             data::adOpenStatic, data::adLockReadOnly);
  out << "saved material list of " << kProduction << ":";
  for (; !list->EOF(); list->MoveNext())
    out << " " << list->Field(0).Value().ToString() << " " << list->Field(1).Value().ToString() << ";";
  out << '\n';
  list->Close();
  Args del{Variant(kCopy)};
  DemoCheck(header, header->Call("Delete", del), "delete copy");
  auto left = std::make_shared<data::Recordset>();
  left->Open("Select Count(*) From CODETAIL Where CONO=" + vb::Quote(kCopy), cn, data::adOpenStatic,
             data::adLockReadOnly);
  out << kCopy << " deleted with its lines (" << left->Field(0).Value().ToString() << " left)\n";
  left->Close();
}

void Lines(const std::string& cs, const Conn& cn, std::ostream& out) {
  auto lines = DemoObject("Velmora.CCODT", cs);
  auto insert = [&](int sn, const char* part, double qty) {
    DemoFields f;
    f("CONO", Variant(kOrder))("SN", Variant(sn))("PARTNO", Variant(part))("COQTY", Variant(qty))(
        "ADDBY", Variant(kDemoUser));
    Args a{Variant(kOrder), Variant(int16_t(sn)), Variant(f.names), Variant(f.values)};
    DemoCheck(lines, lines->Call("Insert", a), std::string("line ") + part);
  };
  insert(1, "BIKE", 20);
  insert(2, "WHEEL", 10);
  insert(3, "FRAME", 5);
  PrintLines(cn, "as entered", out);
  // Inserted at SN 1: every line from 1 up moves up by one.
  insert(1, "SPOKE", 360);
  PrintLines(cn, "after inserting SPOKE at 1", out);
  // The frames move to the top: SN 1 is taken, so the line is parked and
  // the lines between move up.
  DemoFields move;
  move("SN", Variant(1))("EDITBY", Variant(kDemoUser));
  Args m{Variant(kOrder), Variant(int16_t{4}), Variant(move.names), Variant(move.values)};
  DemoCheck(lines, lines->Call("Update", m), "move");
  PrintLines(cn, "after moving FRAME from 4 to 1", out);
  Args d{Variant(kOrder), Variant(int16_t{2})};
  DemoCheck(lines, lines->Call("Delete", d), "delete");
  PrintLines(cn, "after deleting SN 2", out);
}

void NoteOnApprovedOrder(const std::string& cs, const Conn& cn, std::ostream& out) {
  auto notes = DemoObject("Velmora.CMONOTE", cs);
  DemoFields f;
  f("CONO", Variant(kOrder))("SN", Variant(1))("NOTES", Variant("Deliver before noon"))("ADDBY", Variant(kDemoUser));
  Args a{Variant(kOrder), Variant(1), Variant(f.names), Variant(f.values)};
  DemoCheck(notes, notes->Call("Insert", a), "line note");
  out << "line note 1 of " << kOrder << ": Deliver before noon\n";
  auto header = DemoObject("Velmora.CCOHD", cs);
  DemoFields approve;
  approve("STATUSSN", Variant(1))("STATUS", Variant("Approved"))("EDITBY", Variant(kDemoUser));
  Args ap{Variant(kOrder), Variant(approve.names), Variant(approve.values), Variant("APPROVED")};
  DemoCheck(header, header->Call("Update", ap), "approve");
  DemoFields g;
  g("CONO", Variant(kOrder))("SN", Variant(2))("NOTES", Variant("Add a bell"))("ADDBY", Variant(kDemoUser));
  Args b{Variant(kOrder), Variant(2), Variant(g.names), Variant(g.values)};
  const float result = notes->Call("Insert", b).ToSingle();
  out << "order approved; a second line note gives " << result << ": " << static_cast<int64_t>(notes->Get("ErrNumber").ToDouble()) << " "
      << notes->Get("ErrDescription").ToString() << '\n';
}

}  // namespace

void DemoOrders(const std::string& connection_string, std::ostream& out) {
  out << "== Customer orders: master lists, order lines in SN order, line notes, copy, import and the saved "
         "material list (as user "
      << kDemoUser << ")\n";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  MasterRows(connection_string, out);
  Header(connection_string, kOrder, false);
  out << "order " << kOrder << " for C-ONEIL, seller S-01, ship to A-01\n";
  Lines(connection_string, cn, out);
  NoteOnApprovedOrder(connection_string, cn, out);
  CopyImportAndMaterialList(connection_string, cn, out);
  cn->Close();
}

}  // namespace erp::tools
