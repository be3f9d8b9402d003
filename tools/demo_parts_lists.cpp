// The demo step of the part lists, after the step that made the demo product
// (the bike with its frame and wheels): a fastener kit that the frame and
// the wheel share, a stand-in for the frame's tube, routing steps and notes
// kept in SN order, a QC standard, and the multi-level explosion of the
// bike, all through the parts library's classes by ProgID as the desktop
// client drives them. Run on its own, it first writes the product with plain
// statements. Runs as the administrator that `erp init` writes.
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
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

constexpr const char* kProduct = "BIKE";

using Conn = std::shared_ptr<data::Connection>;

// The fastener kit under both the frame and the wheel, and a stand-in for
// the frame's tube, which marks that BOM line.
void SharedKitAndStandIn(const std::string& cs, std::ostream& out) {
  auto parts = DemoObject("Brisel.CParts", cs);
  for (auto [no, name] : {std::pair{"BOLT-KIT", "Fastener kit"}, {"BOLT", "Bolt M6"}, {"NUT", "Nut M6"},
                          {"TUBE-ALU", "Aluminium tube"}}) {
    DemoFields f;
    f("PARTNO", Variant(no))("PARTNM", Variant(name))("UNITNM", Variant("PCS"))("ADDBY", Variant(kDemoUser));
    Args a{Variant(no), Variant(""), Variant(f.names), Variant(f.values)};
    DemoCheck(parts, parts->Call("Insert", a), 100, std::string("part ") + no);
  }
  auto bom = DemoObject("Brisel.CASSMBOM", cs);
  for (auto [assembly, component, qty] : {std::tuple{"BOLT-KIT", "BOLT", 4.0}, {"BOLT-KIT", "NUT", 4.0},
                                          {"FRAME", "BOLT-KIT", 2.0}, {"WHEEL", "BOLT-KIT", 1.0}}) {
    DemoFields f;
    f("ASSMNO", Variant(assembly))("PARTNO", Variant(component))("ENGQTY", Variant(qty))("ENGUNIT", Variant("PCS"))(
        "WSRATE", Variant(0.0))("URATE", Variant(1.0))("ADDBY", Variant(kDemoUser));
    Args a{Variant(assembly), Variant(component), Variant(f.names), Variant(f.values)};
    DemoCheck(bom, bom->Call("Insert", a), 100, std::string("BOM line ") + assembly + " -> " + component);
  }
  out << "BOLT-KIT (4 BOLT, 4 NUT) is now used by FRAME and by WHEEL\n";
  auto rpl = DemoObject("Brisel.CAMBOMRPL", cs);
  DemoFields f;
  f("ASSMNO", Variant("FRAME"))("MPARTNO", Variant("TUBE"))("PARTNO", Variant("TUBE-ALU"))("ADDBY", Variant(kDemoUser));
  Args a{Variant("FRAME"), Variant("TUBE"), Variant("TUBE-ALU"), Variant(f.names), Variant(f.values)};
  DemoCheck(rpl, rpl->Call("Insert", a), 100, "replacement part");
  out << "TUBE-ALU may replace TUBE in FRAME (the line is marked * below)\n";
}

void InsertLine(const ObjectPtr& o, int at, DemoFields f, const std::string& what) {
  f("PARTNO", Variant(kProduct))("SN", Variant(at))("ADDBY", Variant(kDemoUser));
  Args a{Variant(kProduct), Variant(at), Variant(f.names), Variant(f.values)};
  DemoCheck(o, o->Call("Insert", a), 100, what);
}

// The product's lines of one list in SN order, each read through the class,
// with the columns asked for.
void PrintLines(const ObjectPtr& o, const Conn& cn, const char* table, const std::vector<std::string>& columns,
                std::ostream& out) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(std::string("Select SN From ") + table + " Where PARTNO=" + vb::Quote(kProduct) + " Order By SN", cn,
           data::adOpenStatic, data::adLockReadOnly);
  std::vector<int32_t> sns;
  for (; !rs->EOF(); rs->MoveNext()) sns.push_back(rs->Field(0).Value().ToLong());
  rs->Close();
  for (int32_t sn : sns) {
    auto names = Collection::New();
    auto values = Collection::New();
    Args a{Variant(kProduct), Variant(sn), Variant(names), Variant(values)};
    DemoCheck(o, o->Call("Read", a), 100, "Read");
    out << "  " << sn;
    for (const auto& c : columns)
      for (int32_t i = 1; i <= names->Count(); ++i)
        if (vb::IEquals(names->Item(Variant(i)).ToString(), c)) {
          const Variant& v = values->Item(Variant(i));
          out << "  " << (v.IsNull() ? std::string() : v.ToString());
        }
    out << '\n';
  }
}

void Routing(const std::string& cs, const Conn& cn, std::ostream& out) {
  auto routes = DemoObject("Brisel.CPRoutes", cs);
  auto step = [](const char* route, const char* name, double qty, double price) {
    DemoFields f;
    f("ROUTENO", Variant(route))("ROUTENM", Variant(name))("UQTY", Variant(qty))("UPRICEP", Variant(price));
    return f;
  };
  InsertLine(routes, 1, step("RT-LIST-01", "Cut tubes", 4, 0.4), "routing");
  // Inserted at SN 1 as well: every step from 1 up moves up by one.
  InsertLine(routes, 1, step("RT-LIST-02", "Paint frame", 1, 1.2), "routing");
  // Painting moves behind cutting: parked, the steps between close up.
  DemoFields move;
  move("SN", Variant(2))("EDITBY", Variant(kDemoUser));
  Args a{Variant(kProduct), Variant(1), Variant(move.names), Variant(move.values)};
  DemoCheck(routes, routes->Call("Update", a), 100, "routing move");
  out << "routing of " << kProduct << " (SN, route, step, quantity, piece rate) after inserting 'Cut tubes' at 1, "
      << "'Paint frame' at 1 and moving it to 2:\n";
  PrintLines(routes, cn, "PROUTES", {"ROUTENO", "ROUTENM", "UQTY", "UPRICEP"}, out);
}

void Notes(const std::string& cs, const Conn& cn, std::ostream& out) {
  auto notes = DemoObject("Brisel.CPartsNote", cs);
  auto text = [](const char* t) {
    DemoFields f;
    f("NOTES", Variant(t));
    return f;
  };
  InsertLine(notes, 1, text("Ships partly assembled"), "note");
  InsertLine(notes, 2, text("Pedals in the box"), "note");
  // The first note goes; the others close up.
  Args del{Variant(kProduct), Variant(1)};
  DemoCheck(notes, notes->Call("Delete", del), 100, "note delete");
  out << "notes of " << kProduct << " after deleting note 1:\n";
  PrintLines(notes, cn, "PARTSNOTE", {"NOTES"}, out);
  auto qc = DemoObject("Brisel.CPARTQCNOTE", cs);
  InsertLine(qc, 1, text("Weld seams free of pores"), "QC standard");
  InsertLine(qc, 2, text("Paint thickness 60-80 um"), "QC standard");
  out << "QC standard of " << kProduct << ":\n";
  PrintLines(qc, cn, "PARTQCNOTE", {"NOTES"}, out);
}

void Explosion(const std::string& cs, std::ostream& out) {
  auto spread = DemoObject("Brisel.CSPREADBOM", cs);
  Args a{Variant(kProduct), Variant()};
  DemoCheck(spread, spread->Call("FetchBOM", a), 1, "FetchBOM");
  auto rs = a.values[1].As<data::Recordset>();
  out << "explosion of " << kProduct << " (level, part, name, quantity per parent, unit):\n";
  int rows = 0;
  // The last row added is the current one: read from the first.
  if (rs && !(rs->BOF() && rs->EOF())) rs->MoveFirst();
  for (; rs && !rs->EOF(); rs->MoveNext(), ++rows) {
    const int level = rs->Field("BOMLEVEL").Value().ToLong();
    const std::string label = std::string(2 * level, ' ') + std::to_string(level) + " " +
                              rs->Field("RPLSTATUS").Value().ToString() + rs->Field("PARTNO").Value().ToString();
    out << std::left << std::setw(20) << label << std::setw(18) << rs->Field("PARTNM").Value().ToString()
        << std::right << std::setw(5) << rs->Field("ENGQTY").Value().ToString() << ' '
        << rs->Field("ENGUNIT").Value().ToString() << '\n';
  }
  out << rows << " rows\n";
}

}  // namespace

void DemoPartsLists(const std::string& connection_string, std::ostream& out) {
  out << "== Part lists: a shared sub-assembly, a replacement part, routing, notes, QC standard and the BOM "
         "explosion (as user "
      << kDemoUser << ")\n";
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  EnsureDemoBike(cn, {.eng_unit = true});
  SharedKitAndStandIn(connection_string, out);
  Routing(connection_string, cn, out);
  Notes(connection_string, cn, out);
  Explosion(connection_string, out);
  cn->Close();
}

}  // namespace erp::tools
