// The demo step of the parts library: a small product structure made
// through Brisel's classes by ProgID, as the desktop client makes it (units,
// parts, BOM lines, unit rates, and a routing and a note through the lists
// of the same library), then the copy of the finished good into a
// new part, the nesting check refusing a loop, and the new part with its
// BOM printed. Runs as the administrator that `erp init` writes.
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "demo_steps.h"
#include "erp/collection.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::tools {
namespace {

// This step's objects are told the SQL Server kind of system database.
ObjectPtr Open(const char* progid, const std::string& cs) { return DemoObject(progid, cs, "MSSQLSERVER"); }

// "ok", or the error the object reports.
std::string Outcome(const ObjectPtr& o, bool ok) {
  if (ok) return "ok";
  return "refused: " + vb::FormatDouble(o->Get("ErrNumber").ToDouble()) + " " + o->Get("ErrDescription").ToString();
}

std::string Text(const Variant& v) { return v.IsNull() ? "" : v.ToString(); }

// The lines of an assembly with their component's name and unit, and the
// lines below each component, indented by level.
void PrintBom(const ObjectPtr& bom, const std::shared_ptr<data::Connection>& cn, const std::string& assembly,
              int depth, std::ostream& out) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open("Select PARTNO From ASSMBOM Where ASSMNO=" + vb::Quote(assembly) + " Order By PARTNO", cn,
           data::adOpenStatic, data::adLockReadOnly);
  std::vector<std::string> components;
  for (; !rs->EOF(); rs->MoveNext()) components.push_back(Text(rs->Field(0).Value()));
  rs->Close();
  for (const auto& component : components) {
    Args a{Variant(assembly), Variant(component), Variant(Collection::New()), Variant(Collection::New())};
    bom->Call("Read", a);
    auto names = AsCollection(a.values[2]);
    auto values = AsCollection(a.values[3]);
    auto field = [&](const char* name) {
      for (int32_t i = 1; i <= names->Count(); ++i)
        if (vb::IEquals(names->Item(Variant(i)).ToString(), name)) return Text(values->Item(Variant(i)));
      return std::string();
    };
    out << std::string(2 * depth + 2, ' ') << component << "  " << field("PARTNM") << "  " << field("ENGQTY") << ' '
        << field("ENGUNIT") << " per unit, waste " << field("WSRATE") << '\n';
    PrintBom(bom, cn, component, depth + 1, out);
  }
}

// Each row of a query on one line.
void PrintRows(const std::shared_ptr<data::Connection>& cn, const std::string& sql, std::ostream& out) {
  auto rs = std::make_shared<data::Recordset>();
  rs->Open(sql, cn, data::adOpenStatic, data::adLockReadOnly);
  for (; !rs->EOF(); rs->MoveNext()) {
    out << ' ';
    for (int i = 0; i < rs->FieldCount(); ++i) out << ' ' << Text(rs->Field(i).Value());
    out << '\n';
  }
  rs->Close();
}

}  // namespace

void DemoParts(const std::string& connection_string, std::ostream& out) {
  out << "== Parts, BOMs and unit rates (Brisel.CUnits, Brisel.CParts, Brisel.CASSMBOM as user " << kDemoUser
      << ")\n";
  ObjectPtr units = Open("Brisel.CUnits", connection_string);
  ObjectPtr parts = Open("Brisel.CParts", connection_string);
  ObjectPtr bom = Open("Brisel.CASSMBOM", connection_string);
  const Variant now(vb::Now());

  for (auto [unit, whole] : {std::pair{"PCS", 1}, {"KG", 0}, {"M", 0}}) {
    DemoFields f;
    f("UNITNM", Variant(unit))("INDIVI", Variant(whole))("UPROPSN", Variant(whole ? 0 : 1))("ADDBY", Variant(kDemoUser));
    Args a{Variant(unit), Variant(f.names), Variant(f.values)};
    out << "unit " << unit << ": " << Outcome(units, units->Call("Insert", a).ToDouble() > 0) << '\n';
  }

  struct PartRow {
    const char* no;
    const char* name;
    const char* unit;
    int type;  // material type: above 1 is made from its BOM
  } part_rows[] = {
      {"BIKE", "City bike", "PCS", 3},   {"FRAME", "Bike frame", "PCS", 2}, {"WHEEL", "Wheel, 28 inch", "PCS", 2},
      {"TUBE", "Steel tube", "M", 1},    {"PAINT", "Paint, blue", "KG", 1}, {"RIM", "Rim", "PCS", 1},
      {"SPOKE", "Spoke", "PCS", 1},
  };
  for (const auto& p : part_rows) {
    DemoFields f;
    f("PARTNO", Variant(p.no))("PARTNM", Variant(p.name))("UNITNM", Variant(p.unit))("MTYPESN", Variant(p.type))(
        "ADDBY", Variant(kDemoUser))("ADDDT", now);
    Args a{Variant(p.no), Variant(""), Variant(f.names), Variant(f.values)};
    out << "part " << p.no << ": " << Outcome(parts, parts->Call("Insert", a).ToDouble() > 0) << '\n';
  }

  struct LineRow {
    const char* assembly;
    const char* component;
    double qty;
    const char* unit;
    double waste;
  } lines[] = {
      {"BIKE", "FRAME", 1, "PCS", 0},  {"BIKE", "WHEEL", 2, "PCS", 0},  {"FRAME", "TUBE", 2.5, "M", 0.05},
      {"FRAME", "PAINT", 0.2, "KG", 0.1}, {"WHEEL", "RIM", 1, "PCS", 0}, {"WHEEL", "SPOKE", 36, "PCS", 0.02},
  };
  for (const auto& l : lines) {
    DemoFields f;
    f("ASSMNO", Variant(l.assembly))("PARTNO", Variant(l.component))("ENGQTY", Variant(l.qty))(
        "ENGUNIT", Variant(l.unit))("WSRATE", Variant(l.waste))("URATE", Variant(1.0))("ADDBY", Variant(kDemoUser));
    Args a{Variant(l.assembly), Variant(l.component), Variant(f.names), Variant(f.values)};
    out << "BOM line " << l.assembly << " -> " << l.component << ": "
        << Outcome(bom, bom->Call("Insert", a).ToDouble() > 0) << '\n';
  }

  // The bike's routing and a note, kept by the routing and note lists.
  {
    ObjectPtr routes = Open("Brisel.CPRoutes", connection_string);
    for (auto [sn, name, price] : {std::tuple{10, "Weld frame", 4.5}, {20, "Assemble", 2.0}}) {
      DemoFields f;
      f("PARTNO", Variant("BIKE"))("SN", Variant(sn))("ROUTENO", Variant("RT-BIKE-" + std::to_string(sn)))(
          "ROUTENM", Variant(name))("UQTY", Variant(1.0))("UPRICEP", Variant(price))("ADDBY", Variant(kDemoUser));
      Args a{Variant("BIKE"), Variant(sn), Variant(f.names), Variant(f.values)};
      out << "routing step BIKE " << sn << " " << name << ": "
          << Outcome(routes, routes->Call("Insert", a).ToDouble() > 0) << '\n';
    }
    ObjectPtr notes = Open("Brisel.CPartsNote", connection_string);
    DemoFields f;
    f("PARTNO", Variant("BIKE"))("SN", Variant(1))("NOTES", Variant("Frame size 56 cm"))("ADDBY", Variant(kDemoUser));
    Args a{Variant("BIKE"), Variant(1), Variant(f.names), Variant(f.values)};
    out << "note BIKE 1: " << Outcome(notes, notes->Call("Insert", a).ToDouble() > 0) << '\n';
  }

  // Unit rates: tube bought by the kilogram; an update of a missing rate
  // inserts it.
  {
    DemoFields f;
    f("PARTNO", Variant("TUBE"))("UNITNM", Variant("M"))("ENGUNITNM", Variant("KG"))("URATE", Variant(1.6))(
        "ADDBY", Variant(kDemoUser));
    Args a{Variant("TUBE"), Variant("M"), Variant("KG"), Variant(f.names), Variant(f.values)};
    out << "unit rate TUBE M -> KG 1.6: " << Outcome(bom, bom->Call("URateInsert", a).ToDouble() > 0) << '\n';
    DemoFields g;
    g("PARTNO", Variant("PAINT"))("UNITNM", Variant("KG"))("ENGUNITNM", Variant("M"))("URATE", Variant(12.0))(
        "EDITBY", Variant(kDemoUser))("EDITDT", now);
    Args b{Variant("PAINT"), Variant("KG"), Variant("M"), Variant(g.names), Variant(g.values)};
    out << "unit rate PAINT KG -> M 12 (an update that inserts): "
        << Outcome(bom, bom->Call("URATEUpdate", b).ToDouble() > 0) << ", the collections now end with "
        << g.names->Item(Variant(g.names->Count() - 1)).ToString() << " and "
        << g.names->Item(Variant(g.names->Count())).ToString() << '\n';
  }

  // A new part after the pattern of the bike: its BOM comes along.
  {
    DemoFields f;
    f("PARTNO", Variant("BIKE-DLX"))("PARTNM", Variant("City bike, deluxe"))("UNITNM", Variant("PCS"))(
        "MTYPESN", Variant(3))("ADDBY", Variant(kDemoUser))("ADDDT", now);
    Args a{Variant("BIKE-DLX"), Variant(""), Variant(f.names), Variant(f.values), Variant("BIKE")};
    out << "part BIKE-DLX copied from BIKE: " << Outcome(parts, parts->Call("Insert", a).ToDouble() > 0) << '\n';
  }

  // The nesting check: a spoke cannot contain the bike that contains it.
  {
    DemoFields f;
    f("ASSMNO", Variant("SPOKE"))("PARTNO", Variant("BIKE"))("ENGQTY", Variant(1.0));
    Args a{Variant("SPOKE"), Variant("BIKE"), Variant(f.names), Variant(f.values)};
    out << "BOM line SPOKE -> BIKE: " << Outcome(bom, bom->Call("Insert", a).ToDouble() > 0) << '\n';
  }
  auto cn = std::make_shared<data::Connection>();
  cn->Open(connection_string);
  {
    Args a{Variant("RIM"), Variant("BIKE-DLX"), Variant(cn)};
    out << "ValidNested(RIM, BIKE-DLX) on the client's connection: " << bom->Call("ValidNested", a).ToDouble()
        << " (1: RIM already lies below BIKE-DLX)\n";
    Args b{Variant("BIKE-DLX"), Variant("PAINT"), Variant(cn)};
    out << "ValidNested(BIKE-DLX, PAINT): " << bom->Call("ValidNested", b).ToDouble() << " (0: may be added)\n";
  }

  // The new part and its BOM.
  {
    Args a{Variant("BIKE-DLX"), Variant(Collection::New()), Variant(Collection::New())};
    parts->Call("Read", a);
    auto names = AsCollection(a.values[1]);
    auto values = AsCollection(a.values[2]);
    out << "part BIKE-DLX:";
    for (int32_t i = 1; i <= names->Count(); ++i) {
      const Variant& v = values->Item(Variant(i));
      if (!v.IsNull()) out << ' ' << names->Item(Variant(i)).ToString() << '=' << v.ToString();
    }
    out << "\nBOM of BIKE-DLX:\n";
    PrintBom(bom, cn, "BIKE-DLX", 0, out);
    out << "routing of BIKE-DLX (new route numbers from the key series PROUTES/ROUTENO):\n";
    PrintRows(cn, "Select SN, ROUTENO, ROUTENM From PROUTES Where PARTNO='BIKE-DLX' Order By SN", out);
    out << "notes of BIKE-DLX:\n";
    PrintRows(cn, "Select SN, NOTES From PARTSNOTE Where PARTNO='BIKE-DLX' Order By SN", out);
  }
  cn->Close();
}

}  // namespace erp::tools
